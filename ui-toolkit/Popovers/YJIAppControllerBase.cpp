/*
 * Keeps the popover, the bar item it came from and the action sheet in three slots, and routes
 * each showing and dismissal through them. A presentation first closes the sheet, then asks the
 * remembered popover's delegate for room, fills the popover slot and shows. Slots are emptied
 * before the delegate hears of a dismissal, and an emptied popover lives on until the event ends.
 * The sheet slot is tied to a notification observer, which has to be removed while the slot still
 * names the sheet. Rotation reads the popover and item slots to choose between placing again and
 * dismissing.
 */
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIPrintInteractionController.h"

VORN_DEFINE_CLASS(YJIAppControllerBase, UIResponder)

namespace {

// Lowers the anchor's bottom edge value: a custom view 30 points high anchors as 25, with origin
// and width unchanged.
constexpr CGFloat CustomViewAnchorTrim = 5;

void dismissPrintPanel(bool animated) {
    UIPrintInteractionController::sharedPrintController()->dismissAnimated(animated);
}

// Keeps an object alive until the event that let go of it has ended.
void releaseAfterCurrentEvent(Ref<NSObject> object) {
    // The queued block does nothing but own the reference; the object can go once the main queue
    // has run the block and dropped it.
    if (object)
        NSOperationQueue::mainQueue()->addOperationWithBlock([object = std::move(object)] {});
}

}  // namespace

// The observer's block captures this object, so it must not stay registered after the object is
// gone.
YJIAppControllerBase::~YJIAppControllerBase() { stopObservingActionSheet(); }

YJIAppControllerBase* YJIAppControllerBase::controller() {
    UIApplication* application = UIApplication::existingApplication();
    return application ? cast<YJIAppControllerBase>(application->delegate()) : nullptr;
}

// A value that isn't a string fails the cast and counts as missing, so the next source is tried. A
// folder Notes.app gives Notes.
Ref<NSString> YJIAppControllerBase::applicationName() const {
    NSBundle* bundle = NSBundle::mainBundle();
    if (auto* name = cast<NSString>(bundle->objectForInfoDictionaryKey(NS("YJIApplicationName"))))
        return name;
    if (auto* name = cast<NSString>(bundle->objectForInfoDictionaryKey(NS("CFBundleName"))))
        return name;
    // A bundle without a name in its information is named by its folder.
    return stringByDeletingPathExtension(lastPathComponent(bundle->bundlePath()).get());
}

// Two references leave here, one to the queue and one to the caller, who can still dismiss the
// popover and reach its delegate after the slot is empty.
Ref<UIPopoverController> YJIAppControllerBase::forgetPopover() {
    Ref<UIPopoverController> forgotten = std::move(_popover);
    _popoverArrowDirections = NoRememberedArrowDirections;
    releaseAfterCurrentEvent(forgotten);
    return forgotten;
}

void YJIAppControllerBase::forgetPossiblyVisiblePopoverIfAlreadyHidden() {
    // The popover is gone from the screen already, so its delegate is neither asked nor told.
    if (_popover && !_popover->isPopoverVisible())
        forgetPopover();
}

// Hidden popovers are dropped first, so the delegate asked below belongs to one that still shows.
// Presenting the remembered popover again needs no room and asks nobody.
bool YJIAppControllerBase::makeRoomForPopover(UIPopoverController* popover, bool animated) {
    forgetPossiblyVisiblePopoverIfAlreadyHidden();
    if (!_popover || _popover.get() == popover)
        return true;
    UIPopoverControllerDelegate* delegate = _popover->delegate();
    if (delegate && !delegate->popoverControllerShouldDismissPopover(_popover.get()))
        return false;
    // From here the slot is empty, so a delegate that looks at it while being told finds no
    // popover. The delegate is read again after the dismissal, so one set meanwhile gets the
    // message.
    Ref<UIPopoverController> shown = forgetPopover();
    shown->dismissPopoverAnimated(animated);
    if (UIPopoverControllerDelegate* shownDelegate = shown->delegate())
        shownDelegate->popoverControllerDidDismissPopover(shown.get());
    return true;
}

void YJIAppControllerBase::rememberPopover(UIPopoverController* popover, NSUInteger arrowDirections) {
    // For the popover already held, only the directions change.
    if (_popover.get() != popover)
        _popover = popover;
    _popoverArrowDirections = arrowDirections;
}

bool YJIAppControllerBase::presentPopover_fromRect_inView_permittedArrowDirections_animated(
    UIPopoverController* popover, CGRect rect, UIView* view, NSUInteger arrowDirections, bool animated) {
    if (!popover)
        return false;
    dismissPrintPanel(animated);
    if (_actionSheet)
        dismissActionSheetAndPopover(true);
    if (!makeRoomForPopover(popover, animated))
        return false;
    // Remembering comes after room is made, since making room empties the slot of the earlier
    // popover.
    rememberPopover(popover, arrowDirections);
    // An item remembered for an earlier presentation would draw this popover to it on rotation.
    _tappedButtonItem = nullptr;
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(rect, view, arrowDirections, animated);
    return true;
}

bool YJIAppControllerBase::presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
    UIPopoverController* popover, UIBarButtonItem* item, NSUInteger arrowDirections, bool animated) {
    if (!popover)
        return false;
    if (_actionSheet)
        dismissActionSheetAndPopover(true);
    if (!makeRoomForPopover(popover, animated))
        return false;
    if (_popover.get() != popover)
        rememberPopover(popover, arrowDirections);
    // The bounds are converted into the superview's coordinates because the popover is then shown
    // in that superview. An item without a custom view, or one whose view isn't in a hierarchy, is
    // passed on as it is.
    if (UIView* custom = item ? item->customView() : nullptr; custom && custom->superview()) {
        CGRect anchor = custom->convertRect_toView(custom->bounds(), custom->superview());
        anchor.size.height -= CustomViewAnchorTrim;
        _tappedButtonItem = item;
        popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor, custom->superview(),
                                                                                 arrowDirections, animated);
    } else {
        // Only items with a placed custom view are remembered, so rotation dismisses a popover
        // shown from a plain item.
        _tappedButtonItem = nullptr;
        popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, arrowDirections, animated);
    }
    return true;
}

// The print panel and the item slot are cleared whichever popover is named, even null. A hidden
// popover has left the slot by the time of the comparison, so it ends here without a message to
// its delegate.
void YJIAppControllerBase::dismissPopover_animated(UIPopoverController* popover, bool animated) {
    dismissPrintPanel(animated);
    forgetPossiblyVisiblePopoverIfAlreadyHidden();
    _tappedButtonItem = nullptr;
    if (!popover || popover != _popover.get())
        return;
    Ref<UIPopoverController> dismissed = forgetPopover();
    dismissed->dismissPopoverAnimated(animated);
    if (UIPopoverControllerDelegate* delegate = dismissed->delegate())
        delegate->popoverControllerDidDismissPopover(dismissed.get());
}

void YJIAppControllerBase::dismissPopoverAnimated(bool animated) { dismissPopover_animated(_popover.get(), animated); }

void YJIAppControllerBase::didRotateFromInterfaceOrientation(UIInterfaceOrientation) {
    if (!_popover || !_popover->isPopoverVisible())
        return;
    // The local reference keeps the item alive while the presentation rewrites the item slot. The
    // popover is the remembered one, so placing it again doesn't ask its delegate.
    if (Ref<UIBarButtonItem> item = _tappedButtonItem) {
        presentPopover_fromBarButtonItem_permittedArrowDirections_animated(_popover.get(), item.get(),
                                                                           _popoverArrowDirections, false);
        return;
    }
    dismissPopover_animated(_popover.get(), true);
}

void YJIAppControllerBase::showActionSheet_fromSender_animated(YJIActionSheet* sheet, NSObject* sender, bool animated) {
    if (!sheet)
        return;
    // Both sheets need an identifier to match; a sheet without one replaces whatever shows.
    // Showing "share" over "share" closes it, while "sort" over "share" swaps them.
    if (_actionSheet && _actionSheet->identifier() && sheet->identifier() &&
        _actionSheet->identifier()->isEqualToString(sheet->identifier())) {
        dismissActionSheetAndPopover(true);
        return;
    }
    dismissActionSheetAndPopover(true);
    // Observing this sheet alone keeps the dismissals of other sheets from reaching the handler.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { actionSheetDidDismiss(notification); },
        YJIActionSheetDidDismissNotification, sheet);
    // A view's frame is in its superview's coordinates, so the two are passed together.
    if (auto* view = cast<UIView>(sender))
        sheet->showFromRect_inView_animated(view->frame(), view->superview(), animated);
    else
        sheet->showFromBarButtonItem_animated(cast<UIBarButtonItem>(sender), animated);
    // Set after the earlier sheet is dismissed, because that dismissal empties the slot.
    _actionSheet = sheet;
}

void YJIAppControllerBase::dismissActionSheetAndPopover(bool animated) {
    dismissPopover_animated(_popover.get(), animated);
    // The dismissal may post its notification at once and empty the slot; the local reference
    // keeps the sheet alive, and the two steps after it then change nothing.
    if (Ref<YJIActionSheet> sheet = _actionSheet) {
        if (sheet->isVisible())
            sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), animated);
        // Must come before the slot is emptied: the observer is removed by the sheet the slot
        // names.
        stopObservingActionSheet();
        _actionSheet = nullptr;
    }
}

void YJIAppControllerBase::actionSheetDidDismiss(NSNotification* notification) {
    // A notification that arrives after another sheet took the slot must not empty it.
    if (!_actionSheet || notification->object() != _actionSheet.get())
        return;
    stopObservingActionSheet();
    _actionSheet = nullptr;
}

// Does nothing when the slot is empty, so it can be called again after the sheet was forgotten.
void YJIAppControllerBase::stopObservingActionSheet() {
    if (_actionSheet)
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, YJIActionSheetDidDismissNotification,
                                                                          _actionSheet.get());
}
