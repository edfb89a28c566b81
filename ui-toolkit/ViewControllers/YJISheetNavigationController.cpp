/*
 * Stores a follow-up, either a controller or a message, starts its own dismissal and carries the
 * follow-up out when its view has disappeared. The two dismissing methods store the data,
 * viewDidDisappear consumes it, and an unload drops it.
 */
#include "ui-toolkit/ViewControllers/YJISheetNavigationController.h"

#include "ui-toolkit/Popovers/YJIAppControllerBase.h"

VORN_DEFINE_CLASS(YJISheetNavigationController, UINavigationController)

void YJISheetNavigationController::dismissByName(bool animated) {
    sendMessage<void>(this, "dismissModalViewControllerAnimated:", animated);
}

void YJISheetNavigationController::dismissModalViewControllerAnimated_andPresentModalViewControllerInSheet_animated(
    bool animated, UIViewController* controller, bool sheetAnimated) {
    // Kept first: a dismissal without animation has the view disappear before it returns.
    _modalViewControllerSheet = controller;
    _animateModalViewControllerSheet = sheetAnimated;
    dismissByName(animated);
}

void YJISheetNavigationController::dismissModalViewControllerAnimated_andSendMessage_toTarget_animated(
    bool animated, SEL message, NSObject* target, bool) {
    // A plain pointer: the target must stay alive until the view has disappeared.
    _nonretainedTarget = target;
    _message = std::string(message);
    dismissByName(animated);
}

void YJISheetNavigationController::viewDidDisappear(bool animated) {
    UINavigationController::viewDidDisappear(animated);
    // The controller, target and message are taken into locals and cleared before acting, so a
    // follow-up that leads back here can't run twice.
    Ref<UIViewController> next = std::move(_modalViewControllerSheet);
    NSObject* target = _nonretainedTarget;
    const std::string message = _message;
    forgetFollowUp();
    // A stored controller wins over a stored message.
    if (next) {
        Ref<YJISheetNavigationController> sheet = make<YJISheetNavigationController>(next.get());
        sheet->setModalPresentationStyle(UIModalPresentationFormSheet);
        sheet->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
        YJIAppControllerBase* appController = YJIAppControllerBase::controller();
        // Without an application controller or a top view controller, the new sheet is dropped.
        if (UIViewController* presenter = appController ? appController->topViewController() : nullptr)
            sendMessage<void>(presenter, "presentModalViewController:animated:", static_cast<UIViewController*>(sheet.get()),
                              _animateModalViewControllerSheet);
    } else if (target && !message.empty() && respondsToSelector(target, message)) {
        sendMessage<void>(target, message);
    }
}

void YJISheetNavigationController::viewDidUnload() {
    UINavigationController::viewDidUnload();
    forgetFollowUp();
}

// The animation flag is left alone, as viewDidDisappear still reads it after this call.
void YJISheetNavigationController::forgetFollowUp() {
    _modalViewControllerSheet = nullptr;
    _message.clear();
    _nonretainedTarget = nullptr;
}
