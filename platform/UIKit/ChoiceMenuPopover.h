#pragma once
// A menu of buttons that the system shows in a popover beside a rectangle or a bar button item,
// as the Open In menu and the print panel are. A tapped button is reported to `chosen`; the
// owner then dismisses the menu. A tap outside closes it, as it closes any popover, and is
// reported to `dismissedOutside` once the menu has faded. Both callbacks are cleared when the
// menu goes away, so an owner that goes first is never called.
#include <functional>
#include <string>
#include <vector>

#include "platform/UIKit/UIPopoverController.h"

class UIBarButtonItem;

namespace vorn_uikit {

class ChoiceMenuView;

class ChoiceMenuPopover : public NSObject, private UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(ChoiceMenuPopover)
public:
    explicit ChoiceMenuPopover(const std::vector<std::string>& titles);
    ~ChoiceMenuPopover() override;

    std::function<void(size_t)> chosen;
    std::function<void()> dismissedOutside;

    // False, showing nothing, when the view is in no window.
    bool presentFromRect_inView_animated(CGRect rect, UIView* view, bool animated);
    // False, showing nothing, when no bar in a window shows the item.
    bool presentFromBarButtonItem_animated(UIBarButtonItem* item, bool animated);
    void dismissAnimated(bool animated);
    bool isVisible() const { return _popover->isPopoverVisible(); }
    ChoiceMenuView* menuView() const { return _menu.get(); }

private:
    void popoverControllerDidDismissPopover(UIPopoverController*) override;

    Ref<ChoiceMenuView> _menu;
    Ref<UIPopoverController> _popover;
};

}  // namespace vorn_uikit
