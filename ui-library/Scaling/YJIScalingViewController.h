#pragma once
// Drives the zoom of a scaling view in a scaling scroll view: snaps the scale to 100% and to the
// scale that fits the canvas to the screen, shows the zoom percentage in the shared overlay
// while a pinch lasts, keeps the fit (or the scale) across rotations, tiles a tiled view as it
// scrolls, and announces scrolling to the views inside.
#include "ui-library/Scaling/YJIScalingScrollView.h"
#include "ui-library/Scaling/YJIScalingView.h"
#include "ui-library/Scaling/YJIScrollNotifications.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class NSNumber;
class UIPinchGestureRecognizer;

class YJIScalingViewController : public YJIViewController, public YJIScrollNotifier {
    VORN_DECLARE_CLASS(YJIScalingViewController)
public:
    using YJIViewController::YJIViewController;
    ~YJIScalingViewController() override;

    // The content's size in rendering space; subclasses answer it.
    virtual CGSize canvasSize() const { return CGSizeZero; }
    // The scale that fits the canvas to the screen, and the canvas at that scale. A scale that
    // is 0 or not a number means there is none (no screen to fit, an empty canvas).
    CGFloat fullScreenScale();
    CGSize fullScreenSize();

    // Within 0.1 of 1 snaps to 1, within 10% of the full-screen scale snaps to it (the nearer
    // of the two when both, 1 on a tie); 0 or less gives the full-screen scale, or the view's
    // own scale when there is none.
    CGFloat snapZoomScale(CGFloat scale);
    void adjustScaleTo(CGFloat scale);
    void adjustScaleToExactly(CGFloat scale);
    void adjustScaleBy(CGFloat factor);
    void adjustContentInset();
    void sizeInitialViewSizeFromCanvasSize();

    bool isZooming() const { return _isZooming; }
    TQExtent allowedEffectiveScaleExtent() const { return TQExtent{1, 8}; }
    UIPinchGestureRecognizer* zoomingGestureRecognizer();

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;
    void zoomAdjustmentAnimationDidStop_finished_context(NSString* animationID, NSNumber* finished, void* context);
    void viewDidUnload() override;

    YJIScalingScrollView* scrollView() const { return _scrollView.get(); }
    void setScrollView(YJIScalingScrollView* scrollView);

    // The scroll view's delegate.
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewDidEndDragging_willDecelerate(UIScrollView* scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;
    bool scrollViewShouldScrollToTop(UIScrollView* scrollView) override;
    void scrollViewDidScrollToTop(UIScrollView* scrollView) override;
    void scrollViewWillBeginZooming_withView(UIScrollView* scrollView, UIView* view) override;
    void scrollViewDidZoom(UIScrollView* scrollView) override;
    void scrollViewDidEndZooming_withView_atScale(UIScrollView* scrollView, UIView* view, CGFloat scale) override;

protected:
    // The zoomed view, when the view is loaded and the scroll view's delegate answers one.
    YJIScalingView* zoomedView();

private:
    Ref<YJIScalingScrollView> _scrollView;
    bool _isZooming = false;
    bool _lastScaleWasFullScale = false;
};
