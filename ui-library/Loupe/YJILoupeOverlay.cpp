/*
 * Shows, places and paints a magnified copy of a scaling view around a touch point. A mode change
 * loads the artwork with its geometry, sets the bounds and runs the touch point setter again,
 * which turns that geometry into a frame; drawing later reads the same geometry to clip, scale and
 * position the content. The touch point is in the subject view's coordinates, or in the
 * superview's when no subject is set. The origin of the loupe frame position is not a place on
 * screen but the touch point's offset from the loupe's top left corner.
 */
#include "ui-library/Loupe/YJILoupeOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/Loupe/YJILoadImageWithSize.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

VORN_DEFINE_CLASS(YJILoupeOverlay, UIView)
VORN_PROPERTIES(YJILoupeOverlay, VORN_PROPERTY(mode, &YJILoupeOverlay::mode, &YJILoupeOverlay::setMode))

namespace {

// The rectangular loupe: its width, the clipped content inside its frame image, how far above
// the touch point it floats, and how near its edges the tab may come.
constexpr CGFloat RectangularWidth = 207;
constexpr CGFloat RectangularContentX = 5, RectangularContentY = 2, RectangularContentWidth = 197;
constexpr CGFloat RectangularFrameMargin = 22;
constexpr CGFloat RectangularLift = 20;
constexpr CGFloat TabEdgeMargin = 15;
// How far the circular content's ellipse stays inside its image on each side.
constexpr CGFloat CircularClipInset = 4;

}  // namespace

// Sets up the look of the hidden state by hand, because setMode returns at once for the mode the
// loupe already has.
YJILoupeOverlay::YJILoupeOverlay(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(nullptr);
    setClearsContextBeforeDrawing(true);
    setContentMode(UIViewContentModeScaleAspectFit);
    setAlpha(0);
    setTransform(CGAffineTransformMakeScale(HiddenScaleX, HiddenScaleY));
}

CGPoint YJILoupeOverlay::touchPointInSuperview() const {
    return _subjectView ? _subjectView->convertPoint_toView(_touchPoint, superview()) : _touchPoint;
}

void YJILoupeOverlay::loadModeArtwork(int32_t mode) {
    _loupeClipPath = nullptr;
    _loupeFrameImage = nullptr;
    _loupeTabImage = nullptr;
    if (mode == YJILoupeOverlayModeCircular) {
        YJIImageWithSize frame;
        YJILoadImageWithSize(NS("YJITextSelectionOverlay.png"), &frame);
        _loupeFrameImage = frame.image;
        const CGFloat w = frame.width, h = frame.height;
        _loupeClipPath = CGPathCreateWithEllipseInRect(
            CGRectInset(CGRectMake(0, 0, w, h), CircularClipInset, CircularClipInset), nullptr);
        // This offset puts the touch at the bottom centre: for a 100 by 120 image it is (50, 120),
        // so a touch at (200, 300) gives a frame at (150, 180).
        _loupeFramePosition = CGRectMake(w / 2, h, w, h);
        _loupeTouchPoint = CGPointMake(w / 2, h / 2);
    } else if (mode == YJILoupeOverlayModeRectangular) {
        YJIImageWithSize frame, tab;
        YJILoadImageWithSize(NS("YJIRectangularOverlayFrame.png"), &frame);
        YJILoadImageWithSize(NS("YJIRectangularOverlayArrow.png"), &tab);
        if (frame.image)
            _loupeFrameImage = frame.image->stretchableImageWithLeftCapWidth_topCapHeight(15, 22);
        _loupeTabImage = tab.image;
        const CGFloat h = frame.height;
        const CGRect content = CGRectMake(RectangularContentX, RectangularContentY, RectangularContentWidth,
                                          h - RectangularFrameMargin);
        Ref<CGMutablePath> clip = CGPathCreateMutable();
        HVAddRoundedRectToPath(clip.get(), content, 6);
        _loupeClipPath = Ref<CGPath>(clip.get());
        // The middle of the content, 5 + 197 / 2 = 103.5 across. The touched spot is drawn here
        // even when the loupe has slid sideways.
        _loupeTouchPoint = CGPointMake(CGRectGetMidX(content), RectangularContentY + (h - RectangularFrameMargin) / 2);
        _loupeFramePosition = CGRectMake(_loupeTouchPoint.x, h + RectangularLift, RectangularWidth, h);
        _loupeTabPosition = CGPointMake(_loupeTouchPoint.x - std::floor(tab.width / 2), h - tab.height);
    } else {
        _loupeFramePosition = CGRectZero;
        _loupeTouchPoint = CGPointZero;
        setAlpha(0);
        return;
    }
    setAlpha(1);
}

void YJILoupeOverlay::setMode(int32_t mode) {
    if (mode == _mode)
        return;
    willChangeValueForKey(NS("mode"));
    const bool animationsWereEnabled = UIView::areAnimationsEnabled();
    const int32_t old = _mode;
    if (old == YJILoupeOverlayModeHidden) {
        // The small hidden state the loupe grows from, at the touch point.
        if (UIView* parent = superview())
            parent->bringSubviewToFront(this);
        UIView::beginAnimations_context(YJILoupeOverlayAnimationName, nullptr);
        // These starting values must take effect at once; animated, the loupe would travel from
        // wherever it was last hidden.
        UIView::setAnimationsEnabled(false);
        setCenter(touchPointInSuperview());
        setTransform(CGAffineTransformMakeScale(HiddenScaleX, HiddenScaleY));
        setAlpha(1);
        UIView::commitAnimations();
    }
    UIView::beginAnimations_context(YJILoupeOverlayAnimationName, nullptr);
    // A visible loupe may still be moving, so it carries on from what is on screen; one coming out
    // of hiding starts from the values just set.
    UIView::setAnimationBeginsFromCurrentState(old != YJILoupeOverlayModeHidden);
    UIView::setAnimationsEnabled(true);
    _mode = mode;
    if (mode == YJILoupeOverlayModeHidden) {
        setTransform(CGAffineTransformMakeScale(HiddenScaleX, HiddenScaleY));
        setAlpha(0);
    } else {
        // The identity transform has to come before setTouchPoint below, because setFrame is only
        // meaningful on a view without a scaling transform.
        setTransform(CGAffineTransformIdentity);
        loadModeArtwork(mode);
        if (old == YJILoupeOverlayModeHidden)
            UIView::setAnimationsEnabled(false);
        // Out of hiding, the bounds jump to their new size and the transform does the growing;
        // between two visible modes the change of size is animated.
        setBounds(CGRectMake(0, 0, _loupeFramePosition.size.width, _loupeFramePosition.size.height));
        UIView::setAnimationsEnabled(true);
    }
    setTouchPoint(_touchPoint);
    UIView::commitAnimations();
    UIView::setAnimationsEnabled(animationsWereEnabled);
    didChangeValueForKey(NS("mode"));
}

void YJILoupeOverlay::setTouchPoint(CGPoint point) {
    _touchPoint = point;
    // An earlier call may have slid the offset at an edge, so each placement starts again from the
    // middle.
    if (_mode == YJILoupeOverlayModeRectangular)
        _loupeFramePosition.origin.x = _loupeTouchPoint.x;
    if (_mode == YJILoupeOverlayModeHidden) {
        setCenter(touchPointInSuperview());
        setNeedsDisplay();
        return;
    }
    CGRect& position = _loupeFramePosition;
    auto placed = [&] {
        return CGRectMake(std::round(point.x - position.origin.x), std::round(point.y - position.origin.y),
                          position.size.width, position.size.height);
    };
    CGRect frame = placed();
    UIView* parent = superview();
    if (_mode == YJILoupeOverlayModeRectangular && parent && _loupeTabImage) {
        CGRect area = CGRectInset(parent->bounds(), -4, -2);
        if (_subjectView)
            area = _subjectView->convertRect_fromView(area, parent);
        const CGFloat tabWidth = _loupeTabImage->size().width;
        const CGFloat half = std::floor(tabWidth / 2);
        // With a 26 point tab, half is 13. If the area starts at -4, a touch at 40 gives the
        // offset max(44, 28) = 44, so the frame starts at -4 and the tab at 31. A touch at 5 gives
        // max(9, 28) = 28 and a frame at -23: the loupe leaves the area rather than let the tab
        // come nearer than 15 points to its edge.
        if (CGRectGetMinX(frame) < CGRectGetMinX(area))
            position.origin.x = std::max(point.x - CGRectGetMinX(area), half + TabEdgeMargin);
        else if (CGRectGetMaxX(frame) > CGRectGetMaxX(area))
            position.origin.x = std::min(point.x + frame.size.width - CGRectGetMaxX(area),
                                         half + frame.size.width - TabEdgeMargin - tabWidth);
        frame = placed();
        _loupeTabPosition.x = position.origin.x - half;
    }
    if (_subjectView && parent)
        frame = _subjectView->convertRect_toView(frame, parent);
    setFrame(frame);
    setNeedsDisplay();
}

void YJILoupeOverlay::drawRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    YJIScalingView* subject = _subjectView ? _subjectView : cast<YJIScalingView>(superview());
    CGContextSaveGState(context);
    if (_loupeClipPath) {
        CGContextAddPath(context, _loupeClipPath.get());
        CGContextClip(context);
    }
    if (subject) {
        // The rendering transform applies first, then the scale and a shift rounded to whole
        // points. If the former is the identity, scale 1.25, a touch at 250 and a loupe touch
        // point at 103.5 give the shift round(103.5 - 312.5) = -209, and 250 lands on 103.5.
        CGAffineTransform m = CGAffineTransformConcat(
            subject->transformToRenderingSpace(),
            CGAffineTransformMake(_scale, 0, 0, _scale, std::round(_loupeTouchPoint.x - _touchPoint.x * _scale),
                                  std::round(_loupeTouchPoint.y - _scale * _touchPoint.y)));
        CGContextConcatCTM(context, m);
        // The part to draw is found in the loupe's coordinates and then mapped back to the
        // subject's. A null rect sets no limit, and parts that do not overlap leave nothing to
        // draw.
        CGRect visible = bounds();
        if (_loupeClipPath)
            visible = CGRectIntersection(visible, CGPathGetBoundingBox(_loupeClipPath.get()));
        if (!CGRectIsNull(rect))
            visible = CGRectIntersection(visible, rect);
        visible = CGRectIntegral(visible);
        if (!CGRectIsEmpty(visible)) {
            const CGRect mapped = CGRectApplyAffineTransform(visible, CGAffineTransformInvert(m));
            auto* optional = dynamic_cast<YJILoupeOverlaySubject*>(subject);
            // The loupe itself is not opaque, so a see-through subject needs a background first:
            // its own painting, else its colour, else white.
            if (!subject->isOpaque() && !(optional && optional->drawLoupeOverlayBackgroundInRect(mapped))) {
                UIColor* colour = optional ? optional->loupeOverlayBackgroundColor() : nullptr;
                CGContextSetFillColorWithColor(context, (colour ? colour : UIColor::whiteColor().get())->CGColor());
                CGContextFillRect(context, mapped);
            }
            const CGRect content = subject->convertRectToRenderingSpace(mapped);
            if (!(optional && optional->drawScaledContentForLoupe(content)))
                subject->drawScaledContent(content);
        }
    }
    // Drops the clip and the magnification, which must not affect the frame and tab images.
    CGContextRestoreGState(context);
    if (_loupeFrameImage)
        _loupeFrameImage->drawInRect(bounds());
    // Copy mode replaces the frame image's pixels under the tab, alpha included, instead of
    // blending with them.
    if (_loupeTabImage) {
        const CGRect b = bounds();
        _loupeTabImage->drawAtPoint_blendMode_alpha(
            CGPointMake(b.origin.x + _loupeTabPosition.x, b.origin.y + _loupeTabPosition.y), kCGBlendModeCopy, 1);
    }
}
