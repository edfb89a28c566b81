/*
 * Presents popovers from a bar button item and remembers the last one as the current popover.
 * Presenting another dismisses the remembered one first, while asking again for the current one
 * shows it only if it has gone from the screen. The reference therefore outlives a dismissal made
 * elsewhere, and visibility is asked of the popover itself.
 */
#include "app/Classes/Editors/VornUndoButtonPopoverHelper.h"

#include "foundation/Base/KZProgrammerErrors.h"

VORN_DEFINE_CLASS(VornUndoButtonPopoverHelper, YJIUndoButtonPopoverHelper)

VornUndoButtonPopoverHelper::~VornUndoButtonPopoverHelper() {
    if (_currentPopoverController)
        _currentPopoverController->dismissPopoverAnimated(false);
}

void VornUndoButtonPopoverHelper::createSharedInstance() {
    setSharedPopoverHelper(make<VornUndoButtonPopoverHelper>().get());
}

bool VornUndoButtonPopoverHelper::presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
    UIPopoverController* popover, UIBarButtonItem* item, NSUInteger arrowDirections, bool animated) {
    if (popover == _currentPopoverController) {
        if (popover->isPopoverVisible())
            return false;
        popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, arrowDirections, animated);
        return true;
    }
    if (_currentPopoverController)
        _currentPopoverController->dismissPopoverAnimated(animated);
    // Nothing counts as current until the new popover has been presented.
    _currentPopoverController = nullptr;
    popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, arrowDirections, animated);
    _currentPopoverController = popover;
    return true;
}

bool VornUndoButtonPopoverHelper::presentPopover_fromRect_inView_permittedArrowDirections_animated(
    UIPopoverController*, CGRect, UIView*, NSUInteger, bool) {
    KZFinishPorting();
}

void VornUndoButtonPopoverHelper::dismissPopover_animated(UIPopoverController* popover, bool animated) {
    // This reference keeps the popover alive through its dismissal, even if the field is changed
    // meanwhile.
    Ref<UIPopoverController> current = _currentPopoverController;
    if (current)
        current->dismissPopoverAnimated(animated);
    if (current == popover)
        _currentPopoverController = nullptr;
}

void VornUndoButtonPopoverHelper::dismissPopoverAnimated(bool animated) {
    // The field is emptied before the dismissal starts.
    Ref<UIPopoverController> current = std::move(_currentPopoverController);
    if (current)
        current->dismissPopoverAnimated(animated);
}
