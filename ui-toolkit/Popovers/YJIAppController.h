#pragma once
// The application controller of the document frame, as far as the toolkit needs it: the shared
// application's delegate, its name, and the one place popovers are shown and dismissed, so that
// a new popover first closes the action sheet up and the popover up (when that one's delegate
// lets it). The frame's other duties, showing action sheets among them, come with the frame
// itself.
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UIResponder.h"

class YJIAppController : public UIResponder {
    VORN_DECLARE_CLASS(YJIAppController)
public:
    // The shared application's delegate, when it is one; else null.
    static YJIAppController* controller();

    // "YJIApplicationName" of the main bundle's information, else the bundle's name (its
    // "CFBundleName", else its folder's).
    Ref<NSString> applicationName() const;

    // Closes the remembered action sheet when it shows (with its cancel button, animated), then
    // the popover up (asking its delegate first: a refusal shows nothing and answers false),
    // remembers the new one and shows it: from the item's custom view (its bounds in its
    // superview, 5 points less tall) when it has one, else from the item.
    bool presentPopover_fromBarButtonItem_permittedArrowDirections_animated(UIPopoverController* popover,
                                                                            UIBarButtonItem* item,
                                                                            NSUInteger arrowDirections, bool animated);
    bool presentPopover_fromRect_inView_permittedArrowDirections_animated(UIPopoverController* popover, CGRect rect,
                                                                          UIView* view, NSUInteger arrowDirections,
                                                                          bool animated);
    // Dismisses the popover when it is the one shown, telling its delegate; otherwise only
    // forgets a remembered popover that is no longer visible.
    void dismissPopover_animated(UIPopoverController* popover, bool animated);
    void dismissPopoverAnimated(bool animated);
    void forgetPossiblyVisiblePopoverIfAlreadyHidden();

    UIPopoverController* visiblePopover() const { return _popover.get(); }
    NSUInteger visiblePopoverArrowDirections() const { return _popoverArrowDirections; }
    // The action sheet the frame shows, which the next popover closes.
    UIActionSheet* visibleActionSheet() const { return _actionSheet.get(); }
    void setVisibleActionSheet(UIActionSheet* sheet) { _actionSheet = sheet; }

    // The controller sheets are presented from; none here, subclasses answer one.
    virtual UIViewController* topViewController() { return nullptr; }

private:
    // Closes the remembered action sheet if it still shows, and forgets it.
    void dismissVisibleActionSheet();
    // Closes the remembered popover to make room for another; false when its delegate refuses.
    bool makeRoomForPopover(UIPopoverController* popover);

    Ref<UIPopoverController> _popover;
    NSUInteger _popoverArrowDirections = 0;
    Ref<UIActionSheet> _actionSheet;
};
