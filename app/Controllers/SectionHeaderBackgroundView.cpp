/*
 * Paints an image stretched over the view's bounds and, while the pressed flag is set, a dark
 * strip at its right edge. The setters only store state and request a redraw; drawRect reads that
 * state later, when the layer draws.
 */
#include "app/Controllers/SectionHeaderBackgroundView.h"

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/ClockSleep.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"

VORN_DEFINE_CLASS(SectionHeaderBackgroundView, UIView)

namespace {

constexpr NSTimeInterval SimulatedTapDuration = 0.1;
constexpr CGFloat PressedAlpha = 0.25;

}  // namespace

SectionHeaderBackgroundView::SectionHeaderBackgroundView(CGRect frame) : UIView(frame) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
}

void SectionHeaderBackgroundView::setImage(UIImage* image) {
    if (_image.get() == image)
        return;
    _image = image;
    setNeedsDisplay();
}

void SectionHeaderBackgroundView::setDisclosureIndicatorPressed(bool pressed) {
    _disclosureIndicatorPressed = pressed;
    setNeedsDisplay();
}

void SectionHeaderBackgroundView::simulateTapOnDisclosureIndicator() {
    setDisclosureIndicatorPressed(true);
    // The sleep blocks the run loop, so the pressed look must be drawn and committed by hand;
    // otherwise the flag would be set and cleared before anything showed.
    layer()->displayIfNeeded();
    CATransaction::flush();
    Clock::sleep(SimulatedTapDuration);
    setDisclosureIndicatorPressed(false);
}

void SectionHeaderBackgroundView::setBounds(CGRect bounds) {
    const bool changed = !CGRectEqualToRect(bounds, this->bounds());
    UIView::setBounds(bounds);
    if (changed)
        setNeedsDisplay();
}

void SectionHeaderBackgroundView::setFrame(CGRect frame) {
    // Moving the view leaves its drawing valid, so only a new size counts; the old one must be
    // read before the base call replaces it.
    const bool changed = !CGSizeEqualToSize(frame.size, this->frame().size);
    UIView::setFrame(frame);
    if (changed)
        setNeedsDisplay();
}

void SectionHeaderBackgroundView::drawRect(CGRect) {
    const CGRect b = bounds();
    if (_image)
        _image->drawInRect(b);
    if (!_disclosureIndicatorPressed)
        return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    // Source-atop leaves transparent pixels clear, so the image must be drawn first.
    CGContextSetBlendMode(context, kCGBlendModeSourceAtop);
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite_alpha(0, PressedAlpha)->CGColor());
    CGContextFillRect(context, CGRectMake(CGRectGetMaxX(b) - PressedWidth, b.origin.y, PressedWidth, b.size.height - 1));
    CGContextRestoreGState(context);
}
