#pragma once
// The sidebar (master) navigation controller of the split view, 320 points wide. While a
// database is open its stack holds the sidebar container (the header and the lists); while none
// is, the home placeholder. It passes outline updates on to the container and drops an update
// that arrives while one is being passed on.
#include "app/Classes/AppScreenAnswers.h"
#include "platform/UIKit/UINavigationController.h"

class SidebarContainerViewController;
class TQMContext;

class VornSidebarViewController : public UINavigationController, public OutlineUpdating {
    VORN_DECLARE_CLASS(VornSidebarViewController)
public:
    static constexpr CGFloat Width = 320;
    // The map screen drops its pin once it has settled on screen.
    static constexpr NSTimeInterval DropPinDelay = 1.0;

    VornSidebarViewController();
    ~VornSidebarViewController() override;

    SidebarContainerViewController* container() const { return _container.get(); }
    void setContainer(SidebarContainerViewController* container);
    bool isUpdateInProgress() const { return _updateInProgress; }

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    void updateOutlineWithAnimation(bool animated) override;

    // Shows a new map screen as the content root and, a second later, drops a pin for the
    // context on it. Does nothing while the map screen is not in the program.
    void displayMapControllerAndDropPinForContext(TQMContext* context);
    void _dropPinForContext(TQMContext* context);

private:
    Ref<SidebarContainerViewController> _container;
    bool _updateInProgress = false;
};
