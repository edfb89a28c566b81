/*
 * Draws a ring of fading spokes and turns it with a repeating timer. The timer doubles as the
 * running state: starting creates it, stopping invalidates and clears it. Each tick advances the
 * phase and asks for a redraw, and drawRect derives the opacity of every spoke from that phase.
 */
#include "platform/UIKit/UIActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(UIActivityIndicatorView, UIView)

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) {
    // An indicator takes no touches of its own.
    setUserInteractionEnabled(false);
    setActivityIndicatorViewStyle(style);
    setHidden(true);
}

// The timer's block has a plain pointer to the view, so a timer left running would call into a
// destroyed object.
UIActivityIndicatorView::~UIActivityIndicatorView() {
    if (_timer)
        _timer->invalidate();
}

// Also resets the colour, so a custom colour has to be set after the style.
void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    _style = style;
    if (style == UIActivityIndicatorViewStyleGray) {
        _color = vorn_uikit::uiColor(vorn_uikit::NeutralPalette::Spinner);
    } else {
        _color = UIColor::whiteColor();
    }
    // The centre is read before the resize and put back after it, so the indicator grows or
    // shrinks around the same point.
    const CGPoint centre = this->center();
    const CGSize size = sizeThatFits(CGSizeZero);
    setBounds(CGRectMake(0, 0, size.width, size.height));
    setCenter(centre);
    setNeedsDisplay();
}

// Null means white, whatever the style.
void UIActivityIndicatorView::setColor(UIColor* color) {
    _color = color ? Ref<UIColor>(color) : UIColor::whiteColor();
    setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    _hidesWhenStopped = hides;
    // While the indicator turns, the new setting is just remembered, and stopAnimating applies it.
    if (!isAnimating())
        setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
    // A second start must not replace the timer, or the first would go on ticking without a way to
    // stop it.
    if (_timer)
        return;
    setHidden(false);
    // The timer holds the view through a plain pointer: stopping or going away invalidates it.
    UIActivityIndicatorView* self = this;
    _timer = NSTimer::timerWithTimeInterval_repeats_block(StepInterval, true, [self](NSTimer*) {
        self->_phase = (self->_phase + 1) % Spokes;
        self->setNeedsDisplay();
    });
    // The common modes keep it turning while the run loop tracks touches, such as during
    // scrolling.
    NSRunLoop::currentRunLoop()->addTimer_forMode(_timer.get(), NSRunLoopCommonModes);
}

// The phase is not reset, so the next start continues from the same spoke.
void UIActivityIndicatorView::stopAnimating() {
    if (!_timer)
        return;
    _timer->invalidate();
    _timer = nullptr;
    if (_hidesWhenStopped)
        setHidden(true);
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) {
    const CGFloat side = _style == UIActivityIndicatorViewStyleWhiteLarge ? LargeSize : SmallSize;
    return CGSizeMake(side, side);
}

void UIActivityIndicatorView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    const CGFloat radius = std::min(bounds.size.width, bounds.size.height) / 2;
    // A fifth of the radius but at least 2 points: a radius of 10 gives 2, a radius of 20 gives 4.
    const CGFloat width = std::max<CGFloat>(2, radius * 0.2);
    CGContextSaveGState(c);
    // With the origin in the middle, spokes are computed from angle and radius alone.
    CGContextTranslateCTM(c, CGRectGetMidX(bounds), CGRectGetMidY(bounds));
    CGContextSetLineWidth(c, width);
    CGContextSetLineCap(c, kCGLineCapRound);
    for (int spoke = 0; spoke < Spokes; ++spoke) {
        // The brightest spoke is the phase; those behind it fade.
        const int behind = (_phase - spoke + Spokes) % Spokes;
        // Each step behind costs 0.07 of opacity, so the third spoke behind has 0.79. Adding
        // Spokes before the remainder above keeps the count from going negative when the spoke's
        // number exceeds the phase.
        CGContextSetStrokeColorWithColor(c, _color->colorWithAlphaComponent(1 - 0.07 * behind)->CGColor());
        // Subtracting a quarter turn puts spoke 0 at the top, and with y pointing down the rest
        // follow clockwise.
        const CGFloat angle = 2 * std::numbers::pi * spoke / Spokes - std::numbers::pi / 2;
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, std::cos(angle) * radius * 0.5, std::sin(angle) * radius * 0.5);
        // Stops half a line width short of the edge, because the round cap reaches that much
        // further.
        CGContextAddLineToPoint(c, std::cos(angle) * (radius - width / 2), std::sin(angle) * (radius - width / 2));
        CGContextStrokePath(c);
    }
    CGContextRestoreGState(c);
}
