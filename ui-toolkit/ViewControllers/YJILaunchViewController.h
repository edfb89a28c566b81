#pragma once
// What an application frame shows while it starts: an empty view, and a black toolbar it offers
// to the main view controller that hosts it. It turns to every orientation.
#include "platform/UIKit/UIToolbar.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class YJILaunchViewController : public YJIViewController {
    VORN_DECLARE_CLASS(YJILaunchViewController)
public:
    using YJIViewController::YJIViewController;

    void loadView() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    // Loads the view first when it has none.
    UIToolbar* toolbarForMainViewController();
    bool isEditingViewController() const { return false; }

private:
    Ref<UIToolbar> _toolbar;
};
