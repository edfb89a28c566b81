/*
 * Stores button titles by index and builds the matching buttons. The index returned by `add` is
 * also the position in the list and the tag on the button, so an action can get from its sender
 * back to the title.
 */
#include "platform/UIKit/ButtonTitles.h"

#include "platform/Foundation/NSException.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIButton.h"

namespace vorn_uikit {

NSInteger ButtonTitles::add(NSString* title) {
    // A null title is stored as an empty one, so it still takes an index.
    _titles.push_back(title ? Ref<NSString>(title) : Ref<NSString>(NS("")));
    return count() - 1;
}

NSString* ButtonTitles::at(NSInteger index, const char* operation) const {
    if (index < 0 || index >= count())
        NSException::raise_format(NSRangeException, NS("%s: button %d beyond the %d buttons"), operation, index, count());
    return _titles[size_t(index)].get();
}

NSInteger ButtonTitles::firstOther(NSInteger cancel, NSInteger destructive) const {
    // A role of -1 matches no index. With three buttons, cancel 0 and destructive 1, the answer is
    // 2.
    for (NSInteger index = 0; index < count(); ++index)
        if (index != cancel && index != destructive)
            return index;
    return -1;
}

void ButtonTitles::makeButtons(std::vector<Ref<UIView>>& views, UIView* parent, NSObject* target, SEL action,
                               NSInteger destructive) const {
    // The old buttons leave their parent before the list lets go of them.
    for (auto& view : views)
        view->removeFromSuperview();
    views.clear();
    for (NSInteger index = 0; index < count(); ++index) {
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
        button->setTitle_forState(_titles[size_t(index)].get(), UIControlStateNormal);
        if (index == destructive)
            button->setTitleColor_forState(uiColor(NeutralPalette::Destructive).get(), UIControlStateNormal);
        button->setTag(index);
        button->addTarget_action_forControlEvents(target, action, UIControlEventTouchUpInside);
        parent->addSubview(button.get());
        views.push_back(button);
    }
    // The buttons have no frames yet; the parent's layout has to set them.
    parent->setNeedsLayout();
}

}  // namespace vorn_uikit
