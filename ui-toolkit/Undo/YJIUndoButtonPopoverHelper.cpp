/*
 * Passes requests to show or dismiss a popover on to the current app controller, through one
 * replaceable shared helper. The controller is looked up on each call and not stored, so a change
 * of app controller takes effect at the next request. Without one, presenting reports false and
 * dismissing does nothing.
 */
#include "ui-toolkit/Undo/YJIUndoButtonPopoverHelper.h"

#include "ui-toolkit/Popovers/YJIAppControllerBase.h"

VORN_DEFINE_CLASS(YJIUndoButtonPopoverHelper, NSObject)

namespace {

// The static lives inside a function so that it is constructed at first use, whatever order the
// program's files are initialized in.
Ref<YJIUndoButtonPopoverHelper>& sharedHelper() {
    static Ref<YJIUndoButtonPopoverHelper> helper;
    return helper;
}

}  // namespace

YJIUndoButtonPopoverHelper* YJIUndoButtonPopoverHelper::sharedPopoverHelper() {
    Ref<YJIUndoButtonPopoverHelper>& helper = sharedHelper();
    // Empty at first and again after null was installed; either way a plain helper is made here.
    if (!helper)
        helper = make<YJIUndoButtonPopoverHelper>();
    return helper.get();
}

void YJIUndoButtonPopoverHelper::setSharedPopoverHelper(YJIUndoButtonPopoverHelper* helper) {
    // The shared reference keeps the installed helper alive; the one it replaces is released.
    sharedHelper() = helper;
}

bool YJIUndoButtonPopoverHelper::presentPopover_fromRect_inView_permittedArrowDirections_animated(
    UIPopoverController* popover, CGRect rect, UIView* view, NSUInteger arrowDirections, bool animated) {
    YJIAppControllerBase* controller = YJIAppControllerBase::controller();
    // False means not shown, either because there is no controller or because the controller
    // declined.
    return controller &&
           controller->presentPopover_fromRect_inView_permittedArrowDirections_animated(popover, rect, view,
                                                                                        arrowDirections, animated);
}

bool YJIUndoButtonPopoverHelper::presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
    UIPopoverController* popover, UIBarButtonItem* item, NSUInteger arrowDirections, bool animated) {
    YJIAppControllerBase* controller = YJIAppControllerBase::controller();
    return controller && controller->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
                             popover, item, arrowDirections, animated);
}

void YJIUndoButtonPopoverHelper::dismissPopover_animated(UIPopoverController* popover, bool animated) {
    if (YJIAppControllerBase* controller = YJIAppControllerBase::controller())
        controller->dismissPopover_animated(popover, animated);
}

void YJIUndoButtonPopoverHelper::dismissPopoverAnimated(bool animated) {
    if (YJIAppControllerBase* controller = YJIAppControllerBase::controller())
        controller->dismissPopoverAnimated(animated);
}
