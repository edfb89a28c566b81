/*
 * Draws a progress bar from two stored values, the progress and the colour. The setters only store
 * a value and mark the view for display, and they skip both when nothing changes; drawRect then
 * works out the whole picture from the bounds and those values.
 */
#include "app/Views/ProgressIndicatorView.h"

#include <algorithm>

#include "platform/UIKit/UIGraphics.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

VORN_DEFINE_CLASS(ProgressIndicatorView, UIView)

namespace {

constexpr CGFloat TrackLineWidth = 2.5;

}  // namespace

ProgressIndicatorView::ProgressIndicatorView(CGRect frame) : UIView(frame), _indicatorColor(UIColor::whiteColor()) {
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
}

void ProgressIndicatorView::setProgress(CGFloat progress) {
    // Clamping comes before the comparison, so 1.7 on a full bar counts as no change.
    progress = std::clamp<CGFloat>(progress, 0, 1);
    if (progress == _progress)
        return;
    _progress = progress;
    setNeedsDisplay();
}

void ProgressIndicatorView::setIndicatorColor(UIColor* color) {
    if (_indicatorColor == color)
        return;
    _indicatorColor = color;
    setNeedsDisplay();
}

void ProgressIndicatorView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    // In bounds of 100 by 20 the track runs from 10 to 90 across and 2 to 18 down, with a corner
    // radius of 8.
    const CGRect track = CGRectInset(bounds, bounds.size.height / 2, 2);
    CGContextSetStrokeColorWithColor(context, _indicatorColor->CGColor());
    CGContextSetLineWidth(context, TrackLineWidth);
    CGContextBeginPath(context);
    HVAddRoundedRectToContext(context, track, track.size.height / 2);
    CGContextStrokePath(context);
    // A line of no length with round caps would still leave a dot, so an empty bar stops at the
    // track.
    if (_progress <= 0)
        return;
    // For the same 100 by 20 the line's ends can lie from 18 to 82, so progress 0.5 ends at 18 +
    // 32 = 50. The line is 10 thick and its caps add 5 at each end, which keeps a full bar inside
    // the track.
    const CGRect inner = CGRectInset(track, 8, 5);
    CGContextSetLineCap(context, kCGLineCapRound);
    CGContextSetLineWidth(context, track.size.height - 6);
    CGContextMoveToPoint(context, CGRectGetMinX(inner), CGRectGetMidY(inner));
    CGContextAddLineToPoint(context, CGRectGetMinX(inner) + _progress * inner.size.width, CGRectGetMidY(inner));
    CGContextStrokePath(context);
}
