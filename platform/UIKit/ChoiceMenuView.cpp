#include "platform/UIKit/ChoiceMenuView.h"

#include <algorithm>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIWindow.h"

namespace vorn_uikit {

VORN_DEFINE_CLASS(ChoiceMenuView, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool choiceMenuRegistered =
    registerMethod<&ChoiceMenuView::buttonTapped_>(ChoiceMenuView::classObject(), "buttonTapped:");
VORN_LOAD_TIME_REGISTRATION_END

ChoiceMenuView::ChoiceMenuView(const std::vector<std::string>& titles)
    : UIView(CGRectMake(0, 0, MenuWidth, Inset * 2 + RowHeight * CGFloat(titles.size()))) {
    setBackgroundColor(UIColor::colorWithWhite_alpha(0.95, 1).get());
    layer()->setBorderWidth(1);
    layer()->setBorderColor(UIColor::grayColor()->CGColor());
    layer()->setCornerRadius(6);
    for (size_t i = 0; i < titles.size(); ++i) {
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
        button->setFrame(CGRectMake(Inset, Inset + RowHeight * CGFloat(i) + 2, MenuWidth - 2 * Inset, RowHeight - 4));
        button->setTitle_forState(NSString::stringWithUTF8String(titles[i]).get(), UIControlStateNormal);
        button->setTag(NSInteger(i));
        button->addTarget_action_forControlEvents(this, "buttonTapped:", UIControlEventTouchUpInside);
        addSubview(button.get());
    }
}

ChoiceMenuView::~ChoiceMenuView() = default;

bool ChoiceMenuView::showBeside(CGRect rect, UIView* view) {
    UIWindow* window = view ? view->window() : nullptr;
    if (!window)
        return false;
    const CGRect anchor = view->convertRect_toView(rect, window);
    const CGRect bounds = window->bounds();
    CGRect menu = frame();
    menu.origin.x = std::clamp(CGRectGetMidX(anchor) - menu.size.width / 2, CGRectGetMinX(bounds),
                               std::max(CGRectGetMinX(bounds), CGRectGetMaxX(bounds) - menu.size.width));
    menu.origin.y = CGRectGetMaxY(anchor) + menu.size.height <= CGRectGetMaxY(bounds)
                        ? CGRectGetMaxY(anchor)
                        : std::max(CGRectGetMinY(bounds), CGRectGetMinY(anchor) - menu.size.height);
    setFrame(menu);
    window->addSubview(this);
    return true;
}

void ChoiceMenuView::buttonTapped_(NSObject* sender) {
    Ref<ChoiceMenuView> hold = this;
    if (auto* button = cast<UIButton>(sender); button && chosen)
        chosen(size_t(button->tag()));
}

}  // namespace vorn_uikit
