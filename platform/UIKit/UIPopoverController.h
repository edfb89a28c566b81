#pragma once
// Shows a controller's view in a popover over the window of an anchor: a rectangle in a view, or
// a bar button item in its bar. Where it stands follows PopoverGeometry.h. While it shows, a tap
// anywhere outside it asks the delegate whether it may close and, when it may, closes it and tells
// the delegate after it has faded; only such a dismissal by the user is told. Taps on the
// passthrough views (and on the bar of the item it was shown from) reach them instead.
//
// Presenting a visible popover again moves it to the new anchor; dismissing one that does not show
// does nothing. When the window turns, a popover from an item shows again at the item; one from a
// rectangle stays where it was, for its owner to present again. The controller does not keep
// itself alive: when it goes away, what it shows goes with it, unannounced.
#include "platform/UIKit/PopoverGeometry.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/WeakDelegate.h"

class UIPopoverController;

namespace vorn_uikit {
class PopoverDismissalView;
class PopoverView;
}  // namespace vorn_uikit

// Every operation is optional; not answering lets the popover close.
class UIPopoverControllerDelegate : public vorn_uikit::DelegateLifetime {
public:
    virtual bool popoverControllerShouldDismissPopover(UIPopoverController*) { return true; }
    virtual void popoverControllerDidDismissPopover(UIPopoverController*) {}
};

class UIPopoverController : public NSObject {
    VORN_DECLARE_CLASS(UIPopoverController)
public:
    static constexpr NSTimeInterval FadeDuration = 0.2;

    explicit UIPopoverController(UIViewController* contentViewController);
    ~UIPopoverController() override;

    UIPopoverControllerDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(UIPopoverControllerDelegate* delegate) { _delegate = delegate; }

    UIViewController* contentViewController() const { return _contentViewController.get(); }
    void setContentViewController(UIViewController* controller) { setContentViewController_animated(controller, false); }
    void setContentViewController_animated(UIViewController* controller, bool animated);

    // The content's own size for a popover (for a navigation controller, its top controller's with
    // the bars it shows) until one is set here.
    CGSize popoverContentSize() const;
    // Subclasses may override both (to refuse changes while they hold a size) and call the base.
    virtual void setPopoverContentSize(CGSize size) { setPopoverContentSize_animated(size, false); }
    virtual void setPopoverContentSize_animated(CGSize size, bool animated);

    NSArray* passthroughViews() const { return _passthroughViews.get(); }
    void setPassthroughViews(NSArray* views) { _passthroughViews = views; }

    bool isPopoverVisible() const { return _overlay != nullptr; }
    // Unknown while nothing shows.
    UIPopoverArrowDirection popoverArrowDirection() const;

    // The view must be in a window and at least one direction permitted, or
    // NSInvalidArgumentException is raised; so too for an item no bar in a window shows.
    virtual void presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRect rect, UIView* view,
                                                                        NSUInteger permittedArrowDirections,
                                                                        bool animated);
    virtual void presentPopoverFromBarButtonItem_permittedArrowDirections_animated(UIBarButtonItem* item,
                                                                          NSUInteger permittedArrowDirections,
                                                                          bool animated);
    virtual void dismissPopoverAnimated(bool animated);

    // The popover's view while it shows.
    vorn_uikit::PopoverView* popoverView() const { return _popoverView.get(); }

private:
    friend class vorn_uikit::PopoverDismissalView;
    void present(UIWindow* window, NSUInteger permitted, bool animated);
    void place(bool animated);
    CGRect anchorInWindow() const;
    void dismiss(bool animated, bool byUser);
    // What the dismissal view reports.
    void touchedOutside();
    void windowResized();
    bool passesThrough(CGPoint windowPoint) const;

    Ref<UIViewController> _contentViewController;
    vorn_uikit::WeakDelegate<UIPopoverControllerDelegate> _delegate;
    Ref<NSArray> _passthroughViews;
    bool _contentSizeSet = false;
    CGSize _contentSize = CGSizeZero;

    Ref<vorn_uikit::PopoverDismissalView> _overlay;
    Ref<vorn_uikit::PopoverView> _popoverView;
    NSUInteger _permitted = UIPopoverArrowDirectionAny;
    // The anchor: a rectangle in a view, or an item.
    Ref<UIView> _anchorView;
    CGRect _anchorRect = CGRectZero;
    Ref<UIBarButtonItem> _anchorItem;
    // The window's size when it was last placed.
    CGSize _placedInSize = CGSizeZero;
    // Counts presentations and dismissals, so that the end of an old fade leaves a new one alone.
    unsigned _generation = 0;
};
