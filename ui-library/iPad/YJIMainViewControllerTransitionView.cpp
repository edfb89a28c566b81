/*
 * Draws both screens as stretched layer contents, so a change of frame scales pictures and lays
 * out no live views. The view constructor takes its snapshots at once, so both views must already
 * look as they should in the zoom. transitionToFrame sets the end state directly and animates only
 * when called inside an animation.
 */
#include "ui-library/iPad/YJIMainViewControllerTransitionView.h"

#include "platform/QuartzCore/CALayer.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"

VORN_DEFINE_CLASS(YJIMainViewControllerTransitionView, UIView)

namespace {

void showStretched(UIView* view, UIImage* image) {
    view->layer()->setContents(image ? image->CGImage() : nullptr);
    view->layer()->setContentsGravity(kCAGravityResize);
}

}  // namespace

YJIMainViewControllerTransitionView::YJIMainViewControllerTransitionView(UIImage* fromImage, UIImage* toImage,
                                                                         CGRect sourceFrame)
    : UIView(sourceFrame), _fromImage(fromImage), _toImage(toImage) {
    // Lifts the picture above siblings left at the default position of 0, whatever their order
    // among the subviews.
    layer()->setZPosition(1);
    showStretched(this, fromImage);
    _innerSnapshotView = make<UIView>(bounds());
    showStretched(_innerSnapshotView.get(), toImage);
    _innerSnapshotView->setAlpha(0);
    addSubview(_innerSnapshotView.get());
}

YJIMainViewControllerTransitionView::YJIMainViewControllerTransitionView(UIView* fromView, UIView* toView,
                                                                         CGRect sourceFrame)
    : YJIMainViewControllerTransitionView(snapshotImage(fromView).get(), snapshotImage(toView).get(), sourceFrame) {}

YJIMainViewControllerTransitionView::~YJIMainViewControllerTransitionView() = default;

void YJIMainViewControllerTransitionView::transitionToFrame(CGRect frame) {
    // The frame goes first, because the inner view then takes its size from the new bounds.
    setFrame(frame);
    _innerSnapshotView->setFrame(bounds());
    _innerSnapshotView->setAlpha(1);
}
