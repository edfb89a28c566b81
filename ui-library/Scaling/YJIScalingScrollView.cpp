/*
 * Turns an effective scale into a redrawn view and a fresh set of zoom limits.
 * adjustScaleTo_canvasSize gives the delegate's scaling view its new scale and frame, works out
 * the limits relative to that scale, and then updates content size, insets and indicators.
 * Centring runs again at each layout, so it follows the view's frame as that changes.
 */
#include "ui-library/Scaling/YJIScalingScrollView.h"

#include <algorithm>

#include "platform/UIKit/UIViewController.h"
#include "ui-library/Scaling/YJITiledScalingView.h"
#include "ui-library/iPad/YJIMainViewControllerBackgroundView.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"

VORN_DEFINE_CLASS(YJIScalingScrollView, UIScrollView)

YJIScalingScrollView::YJIScalingScrollView(CGRect frame) : UIScrollView(frame) {}

// Asked of the delegate each time and not stored, so without a delegate the answer is null and
// callers must check for it.
YJIScalingView* YJIScalingScrollView::scalingView() {
    return delegate() ? cast<YJIScalingView>(delegate()->viewForZoomingInScrollView(this)) : nullptr;
}

CGFloat YJIScalingScrollView::fullScreenScaleForCanvasSize(CGSize canvasSize) const {
    CGRect area = CGRectZero;
    YJIAppControllerBase* application = YJIAppControllerBase::controller();
    UIViewController* top = application ? application->topViewController() : nullptr;
    if (auto* background = cast<YJIMainViewControllerBackgroundView>(top ? top->view() : nullptr))
        area = background->contentViewFullScreenBounds();
    // The smaller ratio makes both sides fit: an area of 1000 by 700 and a canvas of 500 by 1400
    // give min(2, 0.5) = 0.5. With no area the result is 0, and an empty canvas divides by zero,
    // so callers check it with YJIIsUsableFullScreenScale.
    return std::min(area.size.width / canvasSize.width, area.size.height / canvasSize.height);
}

void YJIScalingScrollView::adjustScaleTo_canvasSize(CGFloat scale, CGSize canvasSize) {
    YJIScalingView* view = scalingView();
    // A scale that is no positive number would give the view a frame that is none.
    if (!view || !YJIIsUsableFullScreenScale(scale))
        return;
    Ref<YJIScalingView> hold = view;
    view->setScale(scale);
    // The transform goes back to identity before the frame is set, because UIKit derives a view's
    // frame from its transform.
    view->setTransform(CGAffineTransformIdentity);
    const CGRect frame = CGRectIntegral(CGRectMake(0, 0, canvasSize.width * scale, canvasSize.height * scale));
    view->setFrame(frame);
    view->setBounds(frame);
    zoomingViewTransformDidChange();

    const CGFloat location = _allowedEffectiveScaleExtent.location;
    const CGFloat fullScreen = fullScreenScaleForCanvasSize(canvasSize);
    // The fitting scale can only lower the minimum, so a canvas larger than the screen can still
    // be zoomed out until it fits.
    CGFloat low = YJIIsUsableFullScreenScale(fullScreen) ? std::min(location, fullScreen) : location;
    CGFloat high = location + _allowedEffectiveScaleExtent.length;
    auto* tiled = cast<YJITiledScalingView>(view);
    const double storeBytes = double(canvasSize.width) * 4 * double(canvasSize.height);
    // Memory grows with the square of the scale, hence the root: a 1024 by 1024 canvas needs
    // 4194304 bytes at scale 1, and sqrt(16777216 / 4194304) = 2 is its highest scale. The test
    // for more than zero keeps an empty canvas from dividing by zero.
    if (!tiled && storeBytes > 0)
        high = std::min<CGFloat>(high, std::sqrt(MaximumUntiledBytes / storeBytes));
    // The memory cap can fall below the allowed minimum; the minimum then gives way, so the limits
    // stay in order.
    low = std::min(low, high);
    // Zoom counts from 1 at the new scale, so effective limits are divided by it: 1 to 8 at scale
    // 2 becomes 0.5 to 4.
    setMinimumZoomScale(low / scale);
    setMaximumZoomScale(high / scale);
    if (tiled)
        tiled->tileVisibleRect();

    setContentSize(view->frame().size);
    adjustContentInsetAnimated(false);
    setShowsHorizontalScrollIndicator(bounds().size.width < contentSize().width);
    setShowsVerticalScrollIndicator(bounds().size.height < contentSize().height);
    view->scaleChanged();
}

void YJIScalingScrollView::adjustContentInsetAnimated(bool animated) {
    // With centring off the insets are left alone, and the extra edge insets are not applied
    // either.
    UIView* view = _centerContent ? scalingView() : nullptr;
    if (!view)
        return;
    const CGSize room = bounds().size, content = view->frame().size;
    // Half the spare room goes on each side: 200 points of content in 300 gives 50. Content larger
    // than the view gives 0, leaving just the extra insets.
    const CGFloat horizontal = std::max<CGFloat>(0, (room.width - content.width) / 2);
    const CGFloat vertical = std::max<CGFloat>(0, (room.height - content.height) / 2);
    const UIEdgeInsets insets{vertical + _extraEdgeInsets.top, horizontal + _extraEdgeInsets.left,
                              vertical + _extraEdgeInsets.bottom, horizontal + _extraEdgeInsets.right};
    // Layout calls this on every pass, so unchanged insets are not set again.
    if (UIEdgeInsetsEqualToEdgeInsets(insets, contentInset()))
        return;
    if (animated) {
        UIView::beginAnimations_context(NS("YJIAdjustContentInsetAnimation"), nullptr);
        UIView::setAnimationDuration(0.4);
    }
    setContentInset(insets);
    if (animated)
        UIView::commitAnimations();
}

void YJIScalingScrollView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    adjustContentInsetAnimated(false);
}
