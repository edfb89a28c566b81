/*
 * Builds one button per title, top to bottom, and reports a tap by index. The index travels in the
 * button's tag, from the constructor to `buttonTapped_`.
 */
#include "platform/UIKit/ChoiceMenuView.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"

namespace vorn_uikit {

VORN_DEFINE_CLASS(ChoiceMenuView, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool choiceMenuRegistered =
    registerMethod<&ChoiceMenuView::buttonTapped_>(ChoiceMenuView::classObject(), "buttonTapped:");
VORN_LOAD_TIME_REGISTRATION_END

ChoiceMenuView::ChoiceMenuView(const std::vector<std::string>& titles)
    : UIView(CGRectMake(0, 0, MenuWidth, Inset * 2 + RowHeight * CGFloat(titles.size()))) {
    setBackgroundColor(UIColor::colorWithWhite_alpha(0.95, 1).get());
    for (size_t i = 0; i < titles.size(); ++i) {
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
        // Each button is 4 points shorter than its row, which leaves gaps between them: the second
        // starts at 8 + 44 + 2 = 54 and is 40 high.
        button->setFrame(CGRectMake(Inset, Inset + RowHeight * CGFloat(i) + 2, MenuWidth - 2 * Inset, RowHeight - 4));
        button->setTitle_forState(NSString::stringWithUTF8String(titles[i]).get(), UIControlStateNormal);
        button->setTag(NSInteger(i));
        // The name has to match the one registered above, by which the tap finds its method.
        button->addTarget_action_forControlEvents(this, "buttonTapped:", UIControlEventTouchUpInside);
        addSubview(button.get());
    }
}

ChoiceMenuView::~ChoiceMenuView() = default;

void ChoiceMenuView::buttonTapped_(NSObject* sender) {
    // Keeps the view alive if the owner drops the menu inside `chosen`.
    Ref<ChoiceMenuView> hold = this;
    if (auto* button = cast<UIButton>(sender); button && chosen)
        chosen(size_t(button->tag()));
}

}  // namespace vorn_uikit
