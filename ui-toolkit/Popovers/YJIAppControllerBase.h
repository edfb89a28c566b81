#pragma once
// The part of the frame's application controller (YJIAppController of the UI library) that the
// toolkit's own screens reach: the shared application's delegate, its name, the controller sheets
// are presented from, and the one place popovers and action sheets are shown and dismissed, so
// that at most one popover and one action sheet show at a time.
//
// Popover slot: the popover last presented here, which may still show, held by exactly one
// counted reference, with its permitted arrow directions (all bits set while the slot is empty).
// A popover the user closed by tapping outside stays remembered until the next operation that
// forgets hidden popovers. Bar-item slot: the item with a custom view the popover was presented
// from, so that rotation can place it there again. Action-sheet slot: the sheet last shown here,
// forgotten when it reports its dismissal.
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UIResponder.h"
#include "ui-toolkit/Alerts/YJIActionSheet.h"

class NSNotification;
class UIPrintInteractionController;

class YJIAppControllerBase : public UIResponder {
    VORN_DECLARE_CLASS(YJIAppControllerBase)
public:
    static constexpr NSUInteger NoRememberedArrowDirections = ~NSUInteger(0);

    ~YJIAppControllerBase() override;

    // The shared application's delegate, when it is one; else null.
    static YJIAppControllerBase* controller();

    // "YJIApplicationName" of the main bundle's information, else the bundle's name (its
    // "CFBundleName", else its folder's).
    Ref<NSString> applicationName() const;

    // The controller sheets are presented from; none here, subclasses answer one.
    virtual UIViewController* topViewController() { return nullptr; }

    // Closes the print panel and the remembered action sheet, makes room (a refusal by the shown
    // popover's delegate shows nothing and answers false), remembers the popover and shows it.
    bool presentPopover_fromRect_inView_permittedArrowDirections_animated(UIPopoverController* popover, CGRect rect,
                                                                          UIView* view, NSUInteger arrowDirections,
                                                                          bool animated);
    // As above, leaving the print panel alone; from the item's custom view (its bounds in its
    // superview, 5 points less tall, remembering the item) when it has one, else from the item.
    bool presentPopover_fromBarButtonItem_permittedArrowDirections_animated(UIPopoverController* popover,
                                                                            UIBarButtonItem* item,
                                                                            NSUInteger arrowDirections, bool animated);
    // Dismisses the popover only when it is the remembered one, telling its delegate; forgets the
    // remembered item whatever popover is named.
    void dismissPopover_animated(UIPopoverController* popover, bool animated);
    void dismissPopoverAnimated(bool animated);
    void forgetPossiblyVisiblePopoverIfAlreadyHidden();
    // Places the remembered popover at its item again, or dismisses one that has no item.
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation);

    // A second sheet with the identifier of the one that shows closes it instead: a second tap on
    // the control that opened a sheet. The sender is a view or a bar button item.
    void showActionSheet_fromSender_animated(YJIActionSheet* sheet, NSObject* sender, bool animated);
    void dismissActionSheetAndPopover(bool animated);
    void actionSheetDidDismiss(NSNotification* notification);

    UIPopoverController* visiblePopover() const { return _popover.get(); }
    NSUInteger visiblePopoverArrowDirections() const { return _popoverArrowDirections; }
    UIBarButtonItem* possiblyTappedButtonItem() const { return _tappedButtonItem.get(); }
    YJIActionSheet* visibleActionSheet() const { return _actionSheet.get(); }

private:
    // False when the shown popover's delegate refuses to let it go.
    bool makeRoomForPopover(UIPopoverController* popover, bool animated);
    void rememberPopover(UIPopoverController* popover, NSUInteger arrowDirections);
    // Empties the popover slot; the popover stays alive until the end of the current event.
    Ref<UIPopoverController> forgetPopover();
    void stopObservingActionSheet();

    Ref<UIPopoverController> _popover;
    NSUInteger _popoverArrowDirections = NoRememberedArrowDirections;
    Ref<UIBarButtonItem> _tappedButtonItem;
    // Counted although the sheet announces its end, so that a sheet dropped without a dismissal
    // cannot leave the slot pointing at nothing.
    Ref<YJIActionSheet> _actionSheet;
};
