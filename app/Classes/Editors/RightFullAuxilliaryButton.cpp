/*
 * Draws a button with a grey gradient and chosen rounded corners, in one of two styles: a
 * free-standing button with an outline, or a table cell's accessory with a single separating line.
 * didMoveToSuperview picks the style from the view's place in the hierarchy, and both highlighting
 * and drawing depend on that choice. The button's own touch actions keep a tracking flag, which
 * setHighlighted uses to tell a real press from a highlight passed on by the cell.
 */
#include "app/Classes/Editors/RightFullAuxilliaryButton.h"

#include "app/Classes/Editors/CornerMaskOutline.h"
#include "app/UIKit-Extensions/UIView+VornExtensions.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(RightFullAuxilliaryButton, UIButton)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool auxilliaryButtonActionsRegistered =
    registerMethod<&RightFullAuxilliaryButton::touchDown>(RightFullAuxilliaryButton::classObject(),
                                                          "RightFullAuxilliaryButton_touchDown") &&
    registerMethod<&RightFullAuxilliaryButton::touchUp>(RightFullAuxilliaryButton::classObject(),
                                                        "RightFullAuxilliaryButton_touchUp");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

CGGradient* greyGradient(CGFloat top, CGFloat bottom) {
    // Each stop is a grey level followed by its alpha, the layout a grey colour space expects. The
    // caller owns the result.
    const CGFloat components[] = {top, 1, bottom, 1};
    const CGFloat locations[] = {0, 1};
    return CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceGray().get(), components, locations, 2).leakRef();
}

}  // namespace

RightFullAuxilliaryButton::RightFullAuxilliaryButton(CGRect frame) : UIButton(frame) {
    // Dragging back into the button counts as a new press, mirroring the drag exit that releases
    // it below.
    addTarget_action_forControlEvents(this, "RightFullAuxilliaryButton_touchDown",
                                      UIControlEventTouchDown | UIControlEventTouchDragEnter);
    // Covers leaving the button, lifting inside or outside it, and cancellation, so the tracking
    // flag does not stay set after the touch is over.
    addTarget_action_forControlEvents(this, "RightFullAuxilliaryButton_touchUp",
                                      UIControlEventTouchDragExit | UIControlEventTouchUpInside |
                                          UIControlEventTouchUpOutside | UIControlEventTouchCancel);
}

CGGradientRef RightFullAuxilliaryButton::backgroundGradient() {
    static CGGradient* const gradient = greyGradient(0.98, 0.92);
    return gradient;
}

CGGradientRef RightFullAuxilliaryButton::highlightedBackgroundGradient() {
    static CGGradient* const gradient = greyGradient(0.53, 0.47);
    return gradient;
}

void RightFullAuxilliaryButton::setCornerMask(uint32_t mask) {
    if (mask == _cornerMask)
        return;
    _cornerMask = mask;
    setNeedsDisplay();
}

void RightFullAuxilliaryButton::touchDown() {
    // Set before the highlight, because setHighlighted on an accessory view turns true into false
    // while this flag is off.
    _isTrackingTouch = true;
    setHighlighted(true);
}

void RightFullAuxilliaryButton::touchUp() {
    // With the flag cleared, a later highlight that comes from the cell is ignored again.
    _isTrackingTouch = false;
    setHighlighted(false);
}

void RightFullAuxilliaryButton::didMoveToSuperview() {
    UIButton::didMoveToSuperview();
    UITableViewCell* cell = enclosingTableViewCell(this);
    // Only the cell's actual accessory view counts; a button elsewhere inside a cell keeps the
    // free-standing style. The test runs again at each move to another superview, and without a
    // cell the result is false.
    _isTableCellAccessoryView = cell && cell->accessoryView() == this;
    setNeedsDisplay();
}

void RightFullAuxilliaryButton::setHighlighted(bool highlighted) {
    // For an accessory view, true passes only during a tracked touch, so selecting the row leaves
    // it unlit; false passes in either case. A free-standing button takes the value as given.
    UIButton::setHighlighted(_isTableCellAccessoryView ? highlighted && _isTrackingTouch : highlighted);
    setNeedsDisplay();
}

void RightFullAuxilliaryButton::drawRect(CGRect rect) { drawButtonBackgroundInClipRect_highlighted(rect, isHighlighted()); }

// Ignores the clip rectangle and draws the whole button. The highlight is a parameter, so the look
// drawn does not have to match the button's current state.
void RightFullAuxilliaryButton::drawButtonBackgroundInClipRect_highlighted(CGRect, bool highlighted) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect rect = _isTableCellAccessoryView ? CGRectInset(bounds(), 1, 1) : bounds();
    CGRect pressed = rect;
    // The gradient shape ends one point above the white one, which leaves a white line along the
    // bottom: for a height of 44 the gradient covers 43. An accessory view has no such line.
    if (!_isTableCellAccessoryView)
        pressed.size.height -= 1;

    CGContextSaveGState(context);
    UIColor::whiteColor()->setFill();
    CGContextBeginPath(context);
    AddRoundedRectForRectCorners(context, rect, cornerRadius(), _cornerMask);
    CGContextFillPath(context);
    // A second saved state, so the clip for the gradient can be dropped before the border is
    // stroked; the stroke would otherwise be cut at the shape's edge.
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    AddRoundedRectForRectCorners(context, pressed, cornerRadius(), _cornerMask);
    CGContextClip(context);
    CGContextDrawLinearGradient(context, highlighted ? highlightedBackgroundGradient() : backgroundGradient(),
                                CGPointMake(0, CGRectGetMinY(rect)),
                                CGPointMake(0, CGRectGetMinY(rect) + pressed.size.height), 0);
    CGContextRestoreGState(context);
    CGContextBeginPath(context);
    if (_isTableCellAccessoryView) {
        UIColor::lightGrayColor()->setStroke();
        // The half point centres a one-point stroke on whole points: with the rectangle starting
        // at 1, the line covers x from 1 to 2. This left edge is the only border an accessory view
        // gets.
        const CGFloat x = CGRectGetMinX(rect) + 0.5;
        CGContextMoveToPoint(context, x, CGRectGetMinY(rect));
        CGContextAddLineToPoint(context, x, CGRectGetMaxY(rect));
    } else {
        CGRect outline = CGRectInset(rect, 0.5, 0.5);
        // Moves the left edge out of the bounds while the right one stays. At a width of 44 the
        // outline runs from -0.5 to 43.5, so its left stroke falls outside and the button looks
        // open towards its neighbour.
        outline.origin.x -= 1;
        outline.size.width += 1;
        // On a pad the bottom stroke moves up onto the gradient's last point and leaves the white
        // line visible below; elsewhere the stroke covers that line.
        if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad)
            outline.size.height -= 1;
        UIColor::colorWithWhite_alpha(0.6, 1)->setStroke();
        AddRoundedRectForRectCorners(context, outline, cornerRadius(), _cornerMask);
    }
    // Strokes whichever path was built above, the line or the outline.
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}
