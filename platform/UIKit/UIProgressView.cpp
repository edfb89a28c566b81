/*
 * Keeps a progress value and draws it as a rounded track with a filled bar over it. The setters
 * store a value and ask for a redraw, and drawRect reads everything afresh from the members.
 */
#include "platform/UIKit/UIProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(UIProgressView, UIView)

UIProgressView::UIProgressView(UIProgressViewStyle style) : _style(style) {
    setUserInteractionEnabled(false);
    // A new size is drawn again rather than stretched, since the rounding depends on the height.
    setContentMode(UIViewContentModeRedraw);
    setFrame(CGRectMake(0, 0, 150, style == UIProgressViewStyleBar ? BarHeight : DefaultHeight));
}

void UIProgressView::setProgressViewStyle(UIProgressViewStyle style) {
    _style = style;
    setNeedsDisplay();
}

void UIProgressView::setProgress_animated(float progress, bool) {
    // NaN is caught first: clamp would let it through, and as NaN equals nothing, the test below
    // would never stop a redraw.
    progress = std::isnan(progress) ? 0 : std::clamp(progress, 0.0f, 1.0f);
    if (progress == _progress)
        return;
    _progress = progress;
    setNeedsDisplay();
}

void UIProgressView::setProgressTintColor(UIColor* color) {
    _progressTintColor = color;
    setNeedsDisplay();
}

void UIProgressView::setTrackTintColor(UIColor* color) {
    _trackTintColor = color;
    setNeedsDisplay();
}

CGSize UIProgressView::sizeThatFits(CGSize size) {
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width,
                      _style == UIProgressViewStyleBar ? BarHeight : DefaultHeight);
}

void UIProgressView::drawRect(CGRect) {
    using namespace vorn_uikit;
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    const CGFloat radius = bounds.size.height / 2;
    Ref<CGPath> track = CGPathCreateWithRoundedRect(bounds, radius, nullptr);
    CGContextAddPath(c, track.get());
    if (_trackTintColor)
        _trackTintColor->setFill();
    else
        setFill(c, NeutralPalette::Track);
    CGContextFillPath(c);
    // Rounded to whole points: 150 wide at 0.335 is 50.25, so 50 are filled. Progress small enough
    // to round to 0 draws the track alone.
    const CGRect filled = CGRectMake(bounds.origin.x, bounds.origin.y, std::round(bounds.size.width * _progress),
                                     bounds.size.height);
    if (filled.size.width <= 0)
        return;
    // The filled part keeps the track's rounded ends.
    CGContextSaveGState(c);
    // The clip matters for a short fill: only 3 points wide, its own shape could stand outside the
    // track's curved end.
    CGContextAddPath(c, track.get());
    CGContextClip(c);
    Ref<CGPath> bar = CGPathCreateWithRoundedRect(filled, radius, nullptr);
    CGContextAddPath(c, bar.get());
    if (_progressTintColor)
        _progressTintColor->setFill();
    else
        setFill(c, NeutralPalette::Tint);
    CGContextFillPath(c);
    CGContextRestoreGState(c);
}
