#pragma once
// A navigation controller shown as a sheet that, once it has gone, either presents another
// controller in a new sheet (form sheet, rising from below) from the application controller's
// top view controller, or sends an operation, by name and without an argument, to a target that
// answers it. The target is not held.
#include <string>

#include "platform/UIKit/UINavigationController.h"

class YJISheetNavigationController : public UINavigationController {
    VORN_DECLARE_CLASS(YJISheetNavigationController)
public:
    using UINavigationController::UINavigationController;

    void dismissModalViewControllerAnimated_andPresentModalViewControllerInSheet_animated(
        bool animated, UIViewController* controller, bool sheetAnimated);
    void dismissModalViewControllerAnimated_andSendMessage_toTarget_animated(bool animated, SEL message,
                                                                             NSObject* target, bool);

    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;

private:
    void dismissByName(bool animated);
    void forgetFollowUp();

    Ref<UIViewController> _modalViewControllerSheet;
    bool _animateModalViewControllerSheet = false;
    std::string _message;
    NSObject* _nonretainedTarget = nullptr;
};
