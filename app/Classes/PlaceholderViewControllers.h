#pragma once
// What the sidebar and the content area show while no database is open: a background image
// each. Neither has a target, so their archives hold only the class name.
#include "app/Classes/ArchivingViewController.h"

class OutlinePlaceholderViewController : public ArchivingViewController {
    VORN_DECLARE_CLASS(OutlinePlaceholderViewController)
public:
    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override;
    // The landscape or portrait background, centred at its size.
    void _updateBackgroundForCurrentOrientation();
};

class HomePlaceholderViewController : public ArchivingViewController {
    VORN_DECLARE_CLASS(HomePlaceholderViewController)
public:
    void loadView() override;
};
