#pragma once
// Shows two controllers side by side in landscape: the master 320 points wide on the left, a
// one-point divider, and the detail in the rest (from x = 321, 703 points wide on the tablet).
// In portrait the detail fills the view and the master hides; the delegate then receives a bar
// button item that shows the master in a popover, and the popover controller that will, to put
// the item where it likes. Turning back to landscape takes the master out of its popover and
// invalidates the item.
//
// Turning tells the delegate before the children hear of it, and the rotation operations reach
// both children even while the master is hidden. The master hears that it disappears or appears
// as the turn begins and ends. A swipe never shows the master (presentsWithGesture is kept for
// callers that turn it off; no gesture is built).
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/WeakDelegate.h"

class UISplitViewController;

// Every operation is optional.
class UISplitViewControllerDelegate : public vorn_uikit::DelegateLifetime {
public:
    virtual void splitViewController_willHideViewController_withBarButtonItem_forPopoverController(
        UISplitViewController*, UIViewController*, UIBarButtonItem*, UIPopoverController*) {}
    virtual void splitViewController_willShowViewController_invalidatingBarButtonItem(UISplitViewController*,
                                                                                     UIViewController*, UIBarButtonItem*) {}
    virtual void splitViewController_popoverController_willPresentViewController(UISplitViewController*,
                                                                                UIPopoverController*, UIViewController*) {}
};

class UISplitViewController : public UIViewController {
    VORN_DECLARE_CLASS(UISplitViewController)
public:
    static constexpr CGFloat MasterWidth = 320;
    static constexpr CGFloat DividerWidth = 1;

    UISplitViewController() = default;
    ~UISplitViewController() override;

    // The master and the detail, in that order.
    Ref<NSArray> viewControllers() const;
    void setViewControllers(NSArray* controllers);

    UISplitViewControllerDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(UISplitViewControllerDelegate* delegate) { _delegate = delegate; }
    bool presentsWithGesture() const { return _presentsWithGesture; }
    void setPresentsWithGesture(bool presents) { _presentsWithGesture = presents; }

    // While the master hides: the item that shows it and its popover.
    UIBarButtonItem* masterBarButtonItem() const { return _barButtonItem.get(); }
    UIPopoverController* masterPopoverController() const { return _popover.get(); }

    // The item's action.
    void showMasterInPopover_(NSObject* sender);

    void loadView() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Whatever both children allow.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation from) override;

private:
    UIViewController* master() const { return _master.get(); }
    UIViewController* detail() const { return _detail.get(); }
    bool masterShownInView();
    // The delegate hears of it; the master's view leaves or rejoins the split view at the next layout.
    void hideMaster();
    void showMaster();
    // Children to tell of appearance: the detail, and the master when it stands beside it.
    void tellShownChildren(SEL operation, bool animated);

    Ref<UIViewController> _master;
    Ref<UIViewController> _detail;
    Ref<UIView> _divider;
    vorn_uikit::WeakDelegate<UISplitViewControllerDelegate> _delegate;
    bool _presentsWithGesture = true;
    enum class MasterState { Unknown, Shown, Hidden };
    MasterState _masterState = MasterState::Unknown;
    Ref<UIBarButtonItem> _barButtonItem;
    Ref<UIPopoverController> _popover;
    // Set while a turn's operations go to a master the window does not show; and what the master
    // hears when the turn ends.
    bool _forwardingToMaster = false;
    SEL _masterAppearanceAfterTurn;
};
