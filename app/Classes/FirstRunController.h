#pragma once
// The first screen of an application without a database. This stand-in offers only "Start
// without sync", which asks the application delegate to create the local database; the sync
// set-up screens take its place later.
#include "platform/UIKit/UIViewController.h"

class UIButton;

class FirstRunController : public UIViewController {
    VORN_DECLARE_CLASS(FirstRunController)
public:
    ~FirstRunController() override;

    // Presents the screen full screen over the controller.
    static void presentFirstRunControllerModalForViewController(UIViewController* controller);
    // The screen being shown, or null.
    static FirstRunController* currentFirstRunController();
    static bool isPerformingFirstRunSetup() { return currentFirstRunController() != nullptr; }

    void loadView() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    // "Start without sync": dismisses the screen and creates the local database.
    void startWithoutSync(NSObject* sender);
    UIButton* startWithoutSyncButton() const { return _startButton.get(); }

private:
    Ref<UIButton> _startButton;
};
