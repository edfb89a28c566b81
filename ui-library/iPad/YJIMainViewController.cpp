/*
 * Hosts one inner view controller in a background view that has a content area and a toolbar, and
 * replaces it with another, by a zoom between two regions if asked. The shorter setters end in the
 * long one, which works in a fixed order: the new view joins, the regions are measured, the screen
 * is pictured before and after the change, and then the zoom runs. The held controller changes in
 * the last action, so until then the old one still counts as current. The view has to be loaded
 * before a swap or a toolbar call, since both work on the background view.
 */
#include "ui-library/iPad/YJIMainViewController.h"

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIAccessibility.h"
#include "ui-library/iPad/UIViewController+YJIMainViewControllerExtensions.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIMainViewControllerTransitionView.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Motion/YJIAnimationSequence.h"

VORN_DEFINE_CLASS(YJIMainViewController, YJIViewController)

namespace {

// A zoom needs both ends to fit within twice the screen; farther ones are swapped outright.
bool fitsZoom(CGRect rect, CGRect screen) {
    // Sizes alone count, not positions. On a screen 768 points wide a region 1536 wide still zooms
    // and one 1537 wide does not.
    return rect.size.width <= 2 * screen.size.width && rect.size.height <= 2 * screen.size.height;
}

}  // namespace

YJIMainViewController::YJIMainViewController() = default;

// If this object still has the application ignoring events, the matching end is sent here;
// otherwise touches would stay blocked after it is gone. At teardown there may be no application
// left, hence the null check.
YJIMainViewController::~YJIMainViewController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_ignoringInteractionWhileAnimatingToAvoidKeyboard)
        if (UIApplication* application = UIApplication::existingApplication())
            application->endIgnoringInteractionEvents();
}

// Null until the view is loaded. The check comes first so that asking doesn't load the view as a
// side effect, and the cast is there because view() isn't const.
YJIMainViewControllerBackgroundView* YJIMainViewController::backgroundView() const {
    return cast<YJIMainViewControllerBackgroundView>(isViewLoaded() ? const_cast<YJIMainViewController*>(this)->view()
                                                                     : nullptr);
}

void YJIMainViewController::loadView() {
    Ref<YJIMainViewControllerBackgroundView> background =
        make<YJIMainViewControllerBackgroundView>(CGRectMake(0, 0, 200, 200));
    // Has to come before the sizing below, which finds the background through backgroundView() and
    // would get null without it.
    setView(background.get());
    // A controller already held when the view is loaded gets its place and toolbar back.
    if (_innerViewController) {
        adjustSizeToMatch(_innerViewController.get());
        background->contentView()->addSubview(_innerViewController->view());
        background->setToolbar(toolbarForMainViewController(_innerViewController.get()).get());
    }
}

void YJIMainViewController::adjustSizeToMatch(UIViewController* controller) {
    if (!controller)
        return;
    // The content view's size follows the toolbar and the keyboard only once laid out.
    backgroundView()->layoutIfNeeded();
    controller->view()->setFrame(backgroundView()->contentView()->bounds());
}

// Without a toolbar, or with nothing to change, no layout is done. Otherwise layout is forced at
// once, so the content area has its new size on return.
void YJIMainViewController::setToolbarHidden(bool hidden) {
    UIToolbar* toolbar = backgroundView()->toolbar();
    if (!toolbar || toolbar->isHidden() == hidden)
        return;
    toolbar->setHidden(hidden);
    backgroundView()->setNeedsLayout();
    backgroundView()->layoutIfNeeded();
}

void YJIMainViewController::resetToolbarFromMainViewController() {
    backgroundView()->setToolbar(toolbarForMainViewController(_innerViewController.get()).get());
}

// Calls nest, and the outermost pair alone touches the view: after two begins and one end the
// count is 1 and touches are still off.
void YJIMainViewController::beginIgnoringInteractionEvents() {
    if (_interactionIgnoreCount++ == 0)
        view()->setUserInteractionEnabled(false);
}

void YJIMainViewController::endIgnoringInteractionEvents() {
    // A surplus end is ignored, so the count can't drop below zero and spoil the next begin.
    if (_interactionIgnoreCount == 0)
        return;
    if (--_interactionIgnoreCount == 0)
        view()->setUserInteractionEnabled(true);
}

// Passes the rotation on to the app controller, if there is one, after the base class has handled
// it.
void YJIMainViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) {
    YJIViewController::didRotateFromInterfaceOrientation(fromOrientation);
    if (YJIAppControllerBase* controller = YJIAppControllerBase::controller())
        controller->didRotateFromInterfaceOrientation(fromOrientation);
}

void YJIMainViewController::setInnerViewController(UIViewController* controller) {
    setInnerViewController_animated_fromRegion_toRegion_transitionAction_completionAction(controller, false, nullptr,
                                                                                          nullptr, nullptr, nullptr);
}

void YJIMainViewController::setInnerViewController_animated_fromView_toView(UIViewController* controller,
                                                                            bool animated, UIView* fromView,
                                                                            UIView* toView) {
    // Turns a view into a region. The empty rectangle stands for the view's whole bounds and is
    // filled in later; a null view falls back to the controller's own view. The captured reference
    // keeps the view alive as long as the region.
    auto regionOf = [](UIView* regionView) -> Region {
        Ref<UIView> kept = regionView;
        return [kept](UIView** view, CGRect* rect) {
            *view = kept.get();
            *rect = CGRectZero;
        };
    };
    setInnerViewController_animated_fromRegion_toRegion_transitionAction_completionAction(
        controller, animated, regionOf(fromView), regionOf(toView), nullptr, nullptr);
}

void YJIMainViewController::setInnerViewController_animated_fromRegion_toRegion_transitionAction_completionAction(
    UIViewController* controller, bool animated, Region fromRegion, Region toRegion, Action transitionAction,
    Action completionAction) {
    YJIMainViewControllerBackgroundView* background = backgroundView();
    UIView* mainView = view();
    // Strong references, because the old controller must live through the animation even after the
    // member has moved on to the new one.
    Ref<UIViewController> oldController = _innerViewController;
    Ref<UIViewController> newController = controller;

    // 1. The new controller joins, the old one is told it will leave.
    if (newController) {
        adjustSizeToMatch(newController.get());
    }
    // UIKit's containment order: the old controller hears it will leave before its view is taken
    // out, and the new one becomes a child before its view is added. The matching removal and
    // didMove calls come in the last action.
    if (oldController)
        oldController->willMoveToParentViewController(nullptr);
    if (newController) {
        addChildViewController(newController.get());
        background->contentView()->addSubview(newController->view());
    }
    // 2.
    if (transitionAction) {
        // Changes made by the action must not animate, and the layout after it settles the frames
        // that the regions are about to report.
        YJIWithoutAnimating(transitionAction);
        if (newController)
            newController->view()->layoutIfNeeded();
    }
    // 3. The two ends of the zoom.
    UIView* fromView = nullptr;
    UIView* toView = nullptr;
    CGRect fromRect = CGRectZero, toRect = CGRectZero;
    if (fromRegion)
        fromRegion(&fromView, &fromRect);
    if (toRegion)
        toRegion(&toView, &toRect);
    // An old view that was never loaded isn't loaded just to zoom out of it; without a from view
    // there is no zoom.
    if (!fromView && oldController && oldController->isViewLoaded())
        fromView = oldController->view();
    if (!toView && newController)
        toView = newController->view();

    // 4.
    Ref<YJIMainViewControllerTransitionView> zoomView;
    Ref<UIImage> beforeImage;
    NSTimeInterval duration = 0;
    if (animated && fromView && toView) {
        if (CGRectIsEmpty(toRect))
            toRect = toView->bounds();
        if (CGRectIsEmpty(fromRect))
            fromRect = fromView->bounds();
        // Both rectangles move into the main view's coordinates, where the zoom view will lie.
        // This has to happen while the old view is still in the hierarchy.
        fromRect = fromView->convertRect_toView(fromRect, mainView);
        toRect = toView->convertRect_toView(toRect, mainView);
        if (fitsZoom(fromRect, mainView->bounds()) && fitsZoom(toRect, mainView->bounds())) {
            // The zoom view is made while both ends are still visible. They are then hidden so
            // that neither shows up a second time in the pictures beneath it.
            zoomView = make<YJIMainViewControllerTransitionView>(fromView, toView, fromRect);
            fromView->setHidden(true);
            toView->setHidden(true);
            UIView* newView = newController ? newController->view() : nullptr;
            // The new view already lies over the old one and would cover it in the "before"
            // picture. It is shown again only if it was hidden here: a new view that is itself the
            // zoom's target has to stay hidden until the end.
            const bool hideNewView = newView && newView != toView && !newView->isHidden();
            if (hideNewView)
                newView->setHidden(true);
            beforeImage = snapshotImage(mainView);
            if (hideNewView)
                newView->setHidden(false);
            duration = ZoomDuration;
        }
    }
    // 5. Without the zoom the editing state and the toolbar change at once.
    YJIWithoutAnimating([&] {
        // Done after the "before" picture, so that one shows the old toolbar and the "after"
        // picture the new one.
        background->setEditing(isEditingViewController(newController.get()));
        background->setToolbar(toolbarForMainViewController(newController.get()).get());
    });
    // 6.
    if (oldController && oldController->isViewLoaded())
        oldController->view()->removeFromSuperview();
    // 7. The background's own zoom: from before to after, over the whole view.
    Ref<YJIMainViewControllerTransitionView> backgroundTransition;
    if (zoomView) {
        // Without this layout the "after" picture would show the new toolbar and editing state
        // with stale frames.
        background->layoutIfNeeded();
        Ref<UIImage> afterImage = snapshotImage(mainView);
        backgroundTransition =
            make<YJIMainViewControllerTransitionView>(beforeImage.get(), afterImage.get(), mainView->bounds());
        mainView->addSubview(zoomView.get());
        // Below the zoom view, so the moving part stays on top of the changing background.
        mainView->insertSubview_belowSubview(backgroundTransition.get(), zoomView.get());
    }
    // 8.
    Ref<YJIMainViewController> keep = this;
    Ref<UIView> keptFrom = fromView, keptTo = toView;
    const CGRect finalRect = toRect;
    // Without a zoom the duration is 0 and the transition views are null: the first action does
    // nothing and the second still finishes the swap.
    YJIAnimationSequence::runWithDuration_actions(
        duration,
        {Action([zoomView, backgroundTransition, finalRect, mainView] {
             if (zoomView)
                 zoomView->transitionToFrame(finalRect);
             if (backgroundTransition)
                 backgroundTransition->transitionToFrame(mainView->bounds());
         }),
         Action([keep, oldController, newController, zoomView, backgroundTransition, keptFrom, keptTo,
                 completionAction] {
             if (oldController)
                 oldController->removeFromParentViewController();
             keep->_innerViewController = newController;
             if (newController) {
                 // Puts the view back if old and new are the same controller, since step 6 took it
                 // out. It precedes didMove, which reports a finished move.
                 keep->backgroundView()->contentView()->addSubview(newController->view());
                 newController->view()->layoutIfNeeded();
                 newController->didMoveToParentViewController(keep.get());
             }
             if (zoomView)
                 zoomView->removeFromSuperview();
             if (backgroundTransition)
                 backgroundTransition->removeFromSuperview();
             // Runs with or without a zoom, so both ends are visible once the swap is over.
             if (keptFrom)
                 keptFrom->setHidden(false);
             if (keptTo)
                 keptTo->setHidden(false);
             UIAccessibilityPostNotification(UIAccessibilityScreenChangedNotification, nullptr);
             // Comes last, so the caller's action finds the new controller in place and the
             // transition views gone.
             if (completionAction)
                 completionAction();
         })});
}
