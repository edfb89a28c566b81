/*
 * Draws the caret inside a view whose frame is rounded out to whole points, and blinks it by
 * animating the view's alpha. Placing the view computes the rectangle that drawing later fills,
 * and blinking leaves that rectangle alone. The view must be showing before blinking is started,
 * as a hidden one ignores the call.
 */
#include "ui-library/EditableFrame/YJITextCursorOverlay.h"

#include <cfloat>

#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(YJITextCursorOverlay, UIView)

YJITextCursorOverlay::YJITextCursorOverlay(CGRect frame)
    : UIView(frame),
      _subpixelFrame(CGRectMake(0, 0, frame.size.width, frame.size.height)),
      _foregroundColor(UIColor::redColor()) {
    setOpaque(false);
    setBackgroundColor(nullptr);
    setClearsContextBeforeDrawing(true);
    setNeedsDisplay();
}

void YJITextCursorOverlay::setCursorFrame(CGRect rect) {
    const bool animationsWereEnabled = UIView::areAnimationsEnabled();
    UIView::setAnimationsEnabled(false);
    const CGRect integral = CGRectIntegral(rect);
    // The frame grows outward: x 10.25 with width 2 becomes x 10 with width 3, and the caret is
    // drawn at 0.25 inside it.
    setFrame(integral);
    const CGRect bounds = this->bounds();
    _subpixelFrame = CGRectMake(bounds.origin.x + rect.origin.x - integral.origin.x,
                                bounds.origin.y + rect.origin.y - integral.origin.y, rect.size.width, rect.size.height);
    setNeedsDisplay();
    if (animationsWereEnabled)
        UIView::setAnimationsEnabled(true);
}

void YJITextCursorOverlay::startBlinking() {
    if (isHidden())
        return;
    UIView::beginAnimations_context(YJITextCursorOverlayBlinkAnimation, nullptr);
    UIView::setAnimationDuration(0.5);
    UIView::setAnimationDelay(0.25);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationRepeatAutoreverses(true);
    UIView::setAnimationRepeatCount(FLT_MAX);
    // Zero is the far end of the fade; autoreverse brings the alpha back.
    setAlpha(0);
    UIView::commitAnimations();
}

void YJITextCursorOverlay::stopBlinking() {
    UIView::beginAnimations_context(YJITextCursorOverlayBlinkAnimation, nullptr);
    UIView::setAnimationRepeatCount(1);
    // Starts from the alpha now on screen, so the endless fade gives way without a jump.
    UIView::setAnimationBeginsFromCurrentState(true);
    setAlpha(1);
    UIView::commitAnimations();
}

void YJITextCursorOverlay::setForegroundColor(UIColor* color) {
    _foregroundColor = color;
    setNeedsDisplay();
}

void YJITextCursorOverlay::drawRect(CGRect) {
    if (!_foregroundColor)
        return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(context, _foregroundColor->CGColor());
    CGContextFillRect(context, _subpixelFrame);
}
