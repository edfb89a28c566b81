#pragma once
// Shows a stack of controllers one at a time under a navigation bar that shows their navigation
// items, with a toolbar beneath showing the top controller's toolbar items when it is not
// hidden. Pushing slides the new controller in from the right over the old one's leaving to the
// left; popping slides back. The stack is the controller's children, root first. While a
// transition animates, the application ignores touches.
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKit/UIViewController.h"

class UINavigationController;

// Every operation is optional.
class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void navigationController_willShowViewController_animated(UINavigationController*, UIViewController*, bool) {}
    virtual void navigationController_didShowViewController_animated(UINavigationController*, UIViewController*, bool) {}
};

class UINavigationController : public UIViewController, private UINavigationBarDelegate {
    VORN_DECLARE_CLASS(UINavigationController)
public:
    static constexpr NSTimeInterval TransitionDuration = UINavigationBar::SlideDuration;
    static constexpr NSTimeInterval BarHidingDuration = 0.2;

    UINavigationController() = default;
    explicit UINavigationController(UIViewController* rootViewController);
    ~UINavigationController() override;

    UINavigationControllerDelegate* delegate = nullptr;

    Ref<NSArray> viewControllers() const { return childViewControllers(); }
    void setViewControllers(NSArray* controllers) { setViewControllers_animated(controllers, false); }
    // Replaces the stack; animated, the new top comes in as a push would unless it was in the old
    // stack below the old top, when it comes back as a pop would.
    virtual void setViewControllers_animated(NSArray* controllers, bool animated);
    UIViewController* topViewController() const;
    // What shows: the controller presented from this one if any, else the top controller.
    UIViewController* visibleViewController() const;

    // Each is sent by name too ("pushViewController:animated:" and so on).
    virtual void pushViewController_animated(UIViewController* controller, bool animated);
    // The controller taken off, or null at the root.
    virtual Ref<UIViewController> popViewControllerAnimated(bool animated);
    // The controllers taken off, top last; empty when the controller is not in the stack.
    virtual Ref<NSArray> popToViewController_animated(UIViewController* controller, bool animated);
    virtual Ref<NSArray> popToRootViewControllerAnimated(bool animated);

    UINavigationBar* navigationBar();
    UIToolbar* toolbar();
    bool isNavigationBarHidden() const { return _navigationBarHidden; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden_animated(hidden, false); }
    void setNavigationBarHidden_animated(bool hidden, bool animated);
    bool isToolbarHidden() const { return _toolbarHidden; }
    void setToolbarHidden(bool hidden) { setToolbarHidden_animated(hidden, false); }
    void setToolbarHidden_animated(bool hidden, bool animated);
    bool isTransitioning() const { return _transitions > 0; }
    // Whether a transition tells the controllers it swaps that they appear and disappear (true
    // unless a subclass that tells them itself, around its own transition, turns it off).
    bool tellsControllersOfTransitions() const { return _tellsControllersOfTransitions; }

    // The toolbar shows the controller's items when it is the top one.
    void showToolbarItemsOf(UIViewController* controller, bool animated);

    void loadView() override;
    void viewWillLayoutSubviews() override;
    // Passed on to the top controller.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

protected:
    void setTellsControllersOfTransitions(bool tells) { _tellsControllersOfTransitions = tells; }

private:
    enum class Direction { Forward, Back };
    bool navigationBar_shouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    void makeBars();
    // The room between the bars shown.
    CGRect contentFrame() const;
    void placeBarsAndContent();
    void slideBar(UIView* bar, bool& hiddenFlag, bool hidden, bool animated);
    // Shows `to` in place of `from`, telling both, the delegate and the toolbar.
    void showController(Ref<UIViewController> from, Ref<UIViewController> to, bool animated, Direction direction);
    void finishShowing(Ref<UIViewController> from, Ref<UIViewController> to, bool animated, bool told);
    void setStack(const std::vector<Ref<UIViewController>>& stack);
    Ref<NSArray> navigationItems() const;

    Ref<UINavigationBar> _navigationBar;
    Ref<UIToolbar> _toolbar;
    bool _navigationBarHidden = false;
    bool _toolbarHidden = true;
    bool _updatingBar = false;
    int _transitions = 0;
    bool _tellsControllersOfTransitions = true;
};
