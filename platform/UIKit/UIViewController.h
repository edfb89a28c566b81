#pragma once
// Manages a view made on first request: loadView makes it (an empty view by default),
// viewDidLoad follows. The controller is its view's next responder, ahead of the superview.
#include "platform/UIKit/UIDeviceProfile.h"
#include <functional>
#include <memory>
#include <vector>

#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIView.h"

class NSArray;
class NSBundle;
class UINavigationController;

enum UIModalPresentationStyle : NSInteger {
    UIModalPresentationFullScreen = 0,
    UIModalPresentationPageSheet = 1,
    UIModalPresentationFormSheet = 2,
    UIModalPresentationCurrentContext = 3,
};

enum UIModalTransitionStyle : NSInteger {
    UIModalTransitionStyleCoverVertical = 0,
    UIModalTransitionStyleFlipHorizontal = 1,
    UIModalTransitionStyleCrossDissolve = 2,
};

class UIViewController : public UIResponder {
    VORN_DECLARE_CLASS(UIViewController)
public:
    UIViewController() = default;
    // The view comes from the interface builder registered under the name, if one is.
    UIViewController(NSString* nibName, NSBundle*) : _nibName(nibName) {}
    ~UIViewController() override;

    NSString* nibName() const { return _nibName.get(); }
    // For a controller made by class whose nib is known only once its class is (before its view
    // loads).
    void setNibName(NSString* nibName) { _nibName = nibName; }

    // Loads the view when it has none yet.
    UIView* view();
    void setView(UIView* view);
    bool isViewLoaded() const { return _view != nullptr; }
    // Loads the nib, or makes an empty view when there is none.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // As the view comes onto the screen and leaves it. Subclasses override these and call the
    // base, which passes each on, by name, to the children whose views lie inside this one's.
    // Whoever shows or hides the view sends them by name ("viewWillAppear:" and so on,
    // through sendMessage), so that a replacement installed in this class's method table runs
    // for every controller, whatever its subclass overrides.
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);

    // Sent around the view's layoutSubviews in every layout pass.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // The title also titles the navigation item; the item is made on first request.
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    UINavigationItem* navigationItem();
    // Shown in the navigation controller's toolbar while this controller is on top.
    NSArray* toolbarItems() const { return _toolbarItems.get(); }
    void setToolbarItems(NSArray* items) { setToolbarItems_animated(items, false); }
    void setToolbarItems_animated(NSArray* items, bool animated);

    // Subclasses override setEditing_animated and call the base; the edit button item switches
    // between Edit and Done with the mode and toggles it when tapped.
    bool isEditing() const { return _editing; }
    void setEditing(bool editing) { setEditing_animated(editing, false); }
    virtual void setEditing_animated(bool editing, bool animated);
    UIBarButtonItem* editButtonItem();
    void toggleEditing();

    CGSize contentSizeForViewInPopover() const { return _contentSizeForViewInPopover; }
    void setContentSizeForViewInPopover(CGSize size) { _contentSizeForViewInPopover = size; }

    // Containment (UIViewControllerContainment.cpp). A parent adds a child's view where it likes;
    // adding tells the child willMoveToParentViewController: first, and removing tells it
    // didMoveToParentViewController: nil last. The other two calls are the parent's to make.
    UIViewController* parentViewController() const { return _parentViewController; }
    Ref<NSArray> childViewControllers() const;
    void addChildViewController(UIViewController* child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController*) {}
    virtual void didMoveToParentViewController(UIViewController*) {}
    // Puts `to`'s view in place of `from`'s, both children of this controller, running the
    // animations alongside; a transition among the options (cross dissolve) fades the superview
    // from what it showed. When this controller's view is in a window, `from` hears it
    // disappears and `to` that it appears, the did-operations when the animation ends, before
    // the completion. Raises NSInvalidArgumentException unless both are its children. Sent by
    // name too ("transitionFromViewController:toViewController:duration:options:animations:completion:").
    using Animations = std::function<void()>;
    using TransitionCompletion = std::function<void(bool)>;
    virtual void transitionFromViewController_toViewController_duration_options_animations_completion(
        UIViewController* from, UIViewController* to, NSTimeInterval duration, NSUInteger options,
        const Animations* animations, const TransitionCompletion* completion);
    // The nearest navigation controller among the parents.
    UINavigationController* navigationController() const;

    // Ends with a memory warning: a view not in a window is let go, to be loaded again on next
    // use, and viewDidUnload follows. A view in a window stays, whatever it holds.
    virtual void didReceiveMemoryWarning();
    virtual void viewDidUnload() {}

    // Modal presentation (UIViewControllerPresentation.cpp). The controller presented takes the
    // style and transition it has when it is presented:
    // - full screen covers the window and current context the presenter's view where it lies;
    //   the covered view leaves its superview once covered and comes back on dismissal, and both
    //   controllers hear of it through the appearance operations, sent by name;
    // - a form sheet (FormSheetSize, centred) and a page sheet (the portrait screen's width, the
    //   window's height below the status bar, centred) sit in a UISheetContainerView over a
    //   UIDimmingView that darkens the whole window and takes its touches; the presenter stays
    //   shown and hears nothing.
    // Cover vertical rises from below and falls away, cross dissolve fades, flip opens from the
    // vertical centre line and closes to it. Both operations are sent by name
    // ("presentModalViewController:animated:", "dismissModalViewControllerAnimated:"), so a
    // replacement in this class's method table sees every presentation and dismissal.
    static constexpr NSTimeInterval ModalTransitionDuration = 0.3;
    static constexpr CGSize FormSheetSize = {540, 620};
    UIModalPresentationStyle modalPresentationStyle() const { return _modalPresentationStyle; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { _modalPresentationStyle = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return _modalTransitionStyle; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { _modalTransitionStyle = style; }
    // Whether a popover showing the controller stays while a touch falls outside it.
    bool isModalInPopover() const { return _modalInPopover; }
    void setModalInPopover(bool modal) { _modalInPopover = modal; }

    // What a controller presents is held by the outermost of its parents, which presents on its
    // behalf; both answer from the nearest of the controller and its parents that presents or is
    // presented.
    UIViewController* presentedViewController() const;
    UIViewController* presentingViewController() const;
    UIViewController* modalViewController() const { return presentedViewController(); }
    // A presenter presents one controller at a time: while it presents one, including during
    // that one's animated dismissal (the modal controller stays until the animation ends),
    // presenting another raises NSInternalInconsistencyException; presenting a controller that
    // is presented, has a parent or shows its view in a window raises NSInvalidArgumentException.
    virtual void presentModalViewController_animated(UIViewController* controller, bool animated);
    // Sent to the presented controller, it passes to its presenter; the presenter dismisses its
    // modal controller together with whatever that one presents.
    virtual void dismissModalViewControllerAnimated(bool animated);
    // The same with a completion, run once when the animation ends (at once when nothing is
    // shown), also sent by name ("presentViewController:animated:completion:",
    // "dismissViewControllerAnimated:completion:"); the completion may be null. A dismissal that
    // cuts a presentation short ends it first: its did-appear and completion run then.
    using Completion = std::function<void()>;
    virtual void presentViewController_animated_completion(UIViewController* controller, bool animated,
                                                           const Completion* completion);
    virtual void dismissViewControllerAnimated_completion(bool animated, const Completion* completion);

    // Rotation (InterfaceRotation.cpp). The window asks the topmost controller it shows
    // whether to turn, by name ("shouldAutorotateToInterfaceOrientation:"); when it turns, every
    // controller it shows, root first, hears "willRotateToInterfaceOrientation:duration:", then
    // "willAnimateRotationToInterfaceOrientation:duration:" inside the animation that turns the
    // window, and "didRotateFromInterfaceOrientation:" when that animation ends.
    static constexpr NSTimeInterval RotationDuration = 0.4;
    // A child shows in its parent's orientation; a window's root and a presented controller keep
    // the one the window gave them; any other controller is about to be shown, in the
    // orientation the interface has now.
    UIInterfaceOrientation interfaceOrientation() const;
    // Portrait only, unless a subclass says otherwise.
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation);
    virtual void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) {}
    virtual void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) {}
    virtual void didRotateFromInterfaceOrientation(UIInterfaceOrientation) {}
    // Kept by the window that shows the controller (or presents it).
    void setInterfaceOrientation(UIInterfaceOrientation orientation) {
        _interfaceOrientation = orientation;
        _interfaceOrientationGiven = true;
    }

    // The view's superview, as the view's controller is skipped when walking up.
    UIResponder* nextResponder() const override;

private:
    // The outermost of the controller and its parents: what presents on the controller's behalf.
    UIViewController* presentationContext();
    void present(UIViewController* controller, bool animated, Completion completion);
    void dismiss(bool animated, Completion completion);
    void finishDismissal(bool animated);
    friend class UINavigationController;

    Ref<NSString> _title;
    Ref<UINavigationItem> _navigationItem;
    Ref<NSArray> _toolbarItems;
    bool _editing = false;
    Ref<UIBarButtonItem> _editButtonItem;
    CGSize _contentSizeForViewInPopover = CGSizeMake(320, 1100);
    // The parent holds its children.
    UIViewController* _parentViewController = nullptr;
    std::vector<Ref<UIViewController>> _children;

    Ref<NSString> _nibName;
    Ref<UIView> _view;
    UIModalPresentationStyle _modalPresentationStyle = UIModalPresentationFullScreen;
    UIModalTransitionStyle _modalTransitionStyle = UIModalTransitionStyleCoverVertical;
    bool _modalInPopover = false;
    Ref<UIViewController> _modalViewController;
    // Held by the presenter, which lets go of it before it goes away.
    UIViewController* _presentingViewController = nullptr;
    bool _dismissing = false;
    // Kept by a presented controller from its presentation to its dismissal.
    struct PresentationRecord;
    std::shared_ptr<PresentationRecord> _presentation;
    UIInterfaceOrientation _interfaceOrientation = UIInterfaceOrientationPortrait;
    bool _interfaceOrientationGiven = false;
};
