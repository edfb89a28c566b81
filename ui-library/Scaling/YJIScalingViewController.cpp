/*
 * Turns pinches, rotations and direct requests into a scale at which the content is redrawn.
 * adjustScaleTo passes through snapZoomScale to adjustScaleToExactly, which hands the scale to the
 * scroll view and notes whether it was the fit; the rotation handlers read that note later. During
 * a pinch the scroll view's zoom is relative to the view's own scale, and it is folded into that
 * scale when the pinch ends. The zooming flag holds back tiling in between.
 */
#include "ui-library/Scaling/YJIScalingViewController.h"

#include <cmath>

#include "platform/UIKit/UIPinchGestureRecognizer.h"
#include "ui-library/Scaling/YJITiledScalingView.h"
#include "ui-toolkit/Overlay/YJIOverlayView.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIScalingViewController, YJIViewController)

namespace {

// How near a scale must come to 100% (absolutely) or to the full-screen scale (relatively) to
// snap to it.
constexpr CGFloat SnapDistance = 0.1;

}  // namespace

// The scroll view is reference-counted and can outlive the controller, so its delegate pointer is
// cleared here.
YJIScalingViewController::~YJIScalingViewController() {
    if (_scrollView)
        _scrollView->setDelegate(nullptr);
}

void YJIScalingViewController::setScrollView(YJIScalingScrollView* scrollView) { _scrollView = scrollView; }

YJIScalingView* YJIScalingViewController::zoomedView() {
    if (!isViewLoaded() || !_scrollView)
        return nullptr;
    return _scrollView->scalingView();
}

CGFloat YJIScalingViewController::fullScreenScale() {
    return _scrollView ? _scrollView->fullScreenScaleForCanvasSize(canvasSize()) : 0;
}

CGSize YJIScalingViewController::fullScreenSize() {
    const CGFloat scale = fullScreenScale();
    const CGSize canvas = canvasSize();
    return CGSizeMake(canvas.width * scale, canvas.height * scale);
}

// With a fit of 0.9, a scale of 0.93 is 0.07 from 1 and 0.03 / 0.9 = 0.033 from the fit. Both
// count as near, and the smaller absolute distance then picks 0.9.
CGFloat YJIScalingViewController::snapZoomScale(CGFloat scale) {
    const CGFloat full = fullScreenScale();
    // An unusable fit, 0 or not a number, must neither be divided by below nor be returned as a
    // target.
    const bool fits = YJIIsUsableFullScreenScale(full);
    if (scale <= 0) {
        if (fits)
            return full;
        YJIScalingView* view = zoomedView();
        return view ? view->scale() : 1;
    }
    const CGFloat toOne = std::abs(scale - 1);
    const bool nearOne = toOne < SnapDistance;
    const CGFloat toFull = fits ? std::abs(scale - full) : 0;
    const bool nearFull = fits && toFull / full < SnapDistance;
    if (nearOne && nearFull)
        return toFull < toOne ? full : 1;
    if (nearOne)
        return 1;
    if (nearFull)
        return full;
    return scale;
}

void YJIScalingViewController::adjustScaleTo(CGFloat scale) { adjustScaleToExactly(snapZoomScale(scale)); }

void YJIScalingViewController::adjustScaleToExactly(CGFloat scale) {
    YJIScalingView* view = zoomedView();
    if (!view)
        return;
    _scrollView->adjustScaleTo_canvasSize(scale, canvasSize());
    // Read after the scroll view has applied the scale. The comparison can be exact because
    // snapping returns the fit itself, and a fit that is not a number compares unequal.
    _lastScaleWasFullScale = view->scale() == fullScreenScale();
}

void YJIScalingViewController::adjustScaleBy(CGFloat factor) {
    if (YJIScalingView* view = zoomedView())
        adjustScaleTo(factor * view->scale());
}

void YJIScalingViewController::adjustContentInset() {
    if (zoomedView())
        _scrollView->adjustContentInsetAnimated(false);
}

void YJIScalingViewController::sizeInitialViewSizeFromCanvasSize() {
    YJIScalingView* view = zoomedView();
    if (!view || CGSizeEqualToSize(canvasSize(), CGSizeZero))
        return;
    // A scale of 0 or less makes snapZoomScale choose the fit, so -1 is a request and not a size.
    adjustScaleTo(-1);
    adjustContentInset();
    _scrollView->scrollRectToVisible_animated(view->frame(), false);
}

UIPinchGestureRecognizer* YJIScalingViewController::zoomingGestureRecognizer() {
    if (!_scrollView)
        return nullptr;
    Ref<NSArray> recognizers = _scrollView->gestureRecognizers();
    for (const id& recognizer : recognizers->objects())
        if (auto* pinch = cast<UIPinchGestureRecognizer>(recognizer.get()))
            return pinch;
    return nullptr;
}

bool YJIScalingViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) { return true; }

void YJIScalingViewController::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation, NSTimeInterval) {
    if (YJIScalingView* view = zoomedView())
        view->setRotating(true);
}

void YJIScalingViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation) {
    YJIScalingView* view = zoomedView();
    if (!view)
        return;
    view->setRotating(false);
    // The flag was set against the fit from before the rotation. Comparing the scale with the new
    // fit here would miss a view that had filled the old screen shape.
    if (_lastScaleWasFullScale)
        sizeInitialViewSizeFromCanvasSize();
    else
        adjustContentInset();
}

void YJIScalingViewController::zoomAdjustmentAnimationDidStop_finished_context(NSString*, NSNumber*, void*) {
    if (YJIScalingView* view = zoomedView())
        view->setShadowEdgeViewVisibility(true);
}

void YJIScalingViewController::viewDidUnload() {
    if (_scrollView)
        _scrollView->setDelegate(nullptr);
    _scrollView = nullptr;
    YJIViewController::viewDidUnload();
}

// The scroll view's delegate.

void YJIScalingViewController::scrollViewWillBeginDragging(UIScrollView* scrollView) {
    YJIPostScrollingWillBeginNotification(scrollView);
}

void YJIScalingViewController::scrollViewDidScroll(UIScrollView*) {
    // While a pinch lasts the view still has the scale it started with, so tiles are left as they
    // are.
    if (_isZooming)
        return;
    if (auto* tiled = cast<YJITiledScalingView>(zoomedView()))
        tiled->tileVisibleRect();
}

void YJIScalingViewController::scrollViewDidEndDragging_willDecelerate(UIScrollView* scrollView, bool decelerate) {
    // The view is told at the end of the drag even if the content glides on, and again when it
    // stops; the closing notification is posted once.
    if (YJIScalingView* view = zoomedView())
        view->scrollPositionChanged();
    if (!decelerate)
        YJIPostScrollingDidEndNotification(scrollView);
}

void YJIScalingViewController::scrollViewDidEndDecelerating(UIScrollView* scrollView) {
    adjustContentInset();
    if (YJIScalingView* view = zoomedView())
        view->scrollPositionChanged();
    YJIPostScrollingDidEndNotification(scrollView);
}

bool YJIScalingViewController::scrollViewShouldScrollToTop(UIScrollView* scrollView) {
    YJIPostScrollingWillBeginNotification(scrollView);
    return true;
}

void YJIScalingViewController::scrollViewDidScrollToTop(UIScrollView* scrollView) {
    YJIPostScrollingDidEndNotification(scrollView);
}

void YJIScalingViewController::scrollViewWillBeginZooming_withView(UIScrollView* scrollView, UIView*) {
    _isZooming = true;
    YJIOverlayView* overlay = YJIOverlayView::sharedTemporaryOverlay();
    overlay->setText(YJILocalizedString(NS("Zoom")).get());
    // Placed in the scroll view's superview, the overlay neither scrolls nor zooms with the
    // content.
    overlay->centerAtPositionForGestureRecognizer_inView(zoomingGestureRecognizer(), scrollView->superview());
    overlay->displayInView(scrollView->superview());
    YJIPostScrollingWillBeginNotification(scrollView);
}

void YJIScalingViewController::scrollViewDidZoom(UIScrollView* scrollView) {
    YJIScalingView* view = zoomedView();
    if (!view)
        return;
    // Snapped just as the release will be, so the text announces the scale being asked for: scale
    // 1 at zoom 1.5 reads 150%.
    const CGFloat effective = snapZoomScale(view->scale() * scrollView->zoomScale());
    YJIOverlayView* overlay = YJIOverlayView::sharedTemporaryOverlay();
    if (effective == fullScreenScale())
        overlay->setText(YJILocalizedString(NS("Fit")).get());
    else
        overlay->setText(NSString::stringWithFormat(NS("%lu%%"), static_cast<NSUInteger>(std::lround(effective * 100))).get());
    overlay->useSuggestedSize();
}

void YJIScalingViewController::scrollViewDidEndZooming_withView_atScale(UIScrollView* scrollView, UIView*, CGFloat scale) {
    YJIOverlayView::sharedTemporaryOverlay()->hide();
    // Cleared before the scale changes so that scrolling caused by the change can tile again. The
    // given scale is a factor on the view's own: 1.5 at scale 2 asks for 3.
    _isZooming = false;
    adjustScaleBy(scale);
    YJIPostScrollingDidEndNotification(scrollView);
}
