/*
 * Shows popovers for the whole application through one remembered slot, so that a new popover
 * replaces the one up. Both ways of presenting run the same steps: close the action sheet, ask the
 * shown popover's delegate for room, fill the slot, then show. Dismissal empties the slot first
 * and then tells the delegate, because dismissing a popover from code doesn't do so. The slot may
 * hold a popover that is already hidden, so its visibility is checked before it is treated as
 * shown.
 */
#include "ui-toolkit/Popovers/YJIAppController.h"

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIApplication.h"

VORN_DEFINE_CLASS(YJIAppController, UIResponder)

namespace {

// Taken off the anchor's height only: a custom view 60 by 30 gives an anchor 60 by 25.
constexpr CGFloat CustomViewAnchorTrim = 5;

}  // namespace

YJIAppController* YJIAppController::controller() {
    UIApplication* application = UIApplication::sharedApplication();
    return application ? cast<YJIAppController>(application->delegate()) : nullptr;
}

// A value that isn't a string fails the cast and counts as missing. With neither key present, a
// bundle at /Apps/Notes.app is named Notes.
Ref<NSString> YJIAppController::applicationName() const {
    NSBundle* bundle = NSBundle::mainBundle();
    if (auto* name = cast<NSString>(bundle->objectForInfoDictionaryKey(NS("YJIApplicationName"))))
        return name;
    if (auto* name = cast<NSString>(bundle->objectForInfoDictionaryKey(NS("CFBundleName"))))
        return name;
    // A bundle without a name in its information is named by its folder.
    return stringByDeletingPathExtension(lastPathComponent(bundle->bundlePath()).get());
}

void YJIAppController::dismissVisibleActionSheet() {
    // Moving the sheet out empties the slot before the dismissal runs, and the local reference
    // keeps the sheet alive through it.
    Ref<UIActionSheet> sheet = std::move(_actionSheet);
    if (sheet && sheet->isVisible())
        sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), true);
}

// True at once when nothing is remembered, when the popover is the remembered one, or when that
// one is hidden. The slot isn't cleared here; both callers overwrite it next.
bool YJIAppController::makeRoomForPopover(UIPopoverController* popover) {
    Ref<UIPopoverController> shown = _popover;
    if (!shown || shown.get() == popover || !shown->isPopoverVisible())
        return true;
    UIPopoverControllerDelegate* delegate = shown->delegate();
    // Nothing has changed yet at this point, so a refusal leaves the shown popover and the slot as
    // they were.
    if (delegate && !delegate->popoverControllerShouldDismissPopover(shown.get()))
        return false;
    shown->dismissPopoverAnimated(false);
    if (delegate)
        delegate->popoverControllerDidDismissPopover(shown.get());
    return true;
}

bool YJIAppController::presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
    UIPopoverController* popover, UIBarButtonItem* item, NSUInteger arrowDirections, bool animated) {
    if (!popover)
        return false;
    dismissVisibleActionSheet();
    if (!makeRoomForPopover(popover))
        return false;
    _popover = popover;
    _popoverArrowDirections = arrowDirections;
    // A custom view outside any view hierarchy has no superview to anchor in, so it takes the bar
    // item path.
    if (UIView* custom = item ? item->customView() : nullptr; custom && custom->superview()) {
        CGRect anchor = custom->convertRect_toView(custom->bounds(), custom->superview());
        anchor.size.height -= CustomViewAnchorTrim;
        popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor, custom->superview(),
                                                                                 arrowDirections, animated);
    } else {
        popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, arrowDirections, animated);
    }
    return true;
}

bool YJIAppController::presentPopover_fromRect_inView_permittedArrowDirections_animated(
    UIPopoverController* popover, CGRect rect, UIView* view, NSUInteger arrowDirections, bool animated) {
    if (!popover)
        return false;
    dismissVisibleActionSheet();
    if (!makeRoomForPopover(popover))
        return false;
    _popover = popover;
    _popoverArrowDirections = arrowDirections;
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(rect, view, arrowDirections, animated);
    return true;
}

void YJIAppController::dismissPopover_animated(UIPopoverController* popover, bool animated) {
    if (popover && popover == _popover.get() && popover->isPopoverVisible()) {
        // The local reference keeps the popover alive once the slot is empty; the delegate already
        // finds no visible popover when it is told.
        Ref<UIPopoverController> dismissed = std::move(_popover);
        _popoverArrowDirections = 0;
        dismissed->dismissPopoverAnimated(animated);
        if (UIPopoverControllerDelegate* delegate = dismissed->delegate())
            delegate->popoverControllerDidDismissPopover(dismissed.get());
        return;
    }
    forgetPossiblyVisiblePopoverIfAlreadyHidden();
}

void YJIAppController::dismissPopoverAnimated(bool animated) {
    if (_popover)
        dismissPopover_animated(_popover.get(), animated);
}

void YJIAppController::forgetPossiblyVisiblePopoverIfAlreadyHidden() {
    if (_popover && !_popover->isPopoverVisible()) {
        _popover = nullptr;
        _popoverArrowDirections = 0;
    }
}
