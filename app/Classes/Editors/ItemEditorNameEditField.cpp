/*
 * Narrows the text field's rectangles by the same inset for resting and for edited text, and draws
 * the bottom line over what UITextField has drawn. Changing the border flag triggers a redraw,
 * because drawRect is the only place that reads it to paint.
 */
#include "app/Classes/Editors/ItemEditorNameEditField.h"

#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(ItemEditorNameEditField, UITextField)

namespace {

CGRect insetHorizontally(CGRect rect) {
    rect.origin.x += ItemEditorNameEditField::TextInset;
    // Twice the inset, since the origin has already moved right by one: a rectangle 620 wide at x
    // 0 becomes 580 wide at x 20.
    rect.size.width -= 2 * ItemEditorNameEditField::TextInset;
    return rect;
}

}  // namespace

void ItemEditorNameEditField::setDrawsBottomBorder(bool draws) {
    if (draws == _drawsBottomBorder)
        return;
    _drawsBottomBorder = draws;
    setNeedsDisplay();
}

CGRect ItemEditorNameEditField::textRectForBounds(CGRect bounds) {
    return insetHorizontally(UITextField::textRectForBounds(bounds));
}

// The platform's editing rectangle is its text rectangle; inset once, as the text and the
// placeholder are, so that typing starts where the placeholder stood.
CGRect ItemEditorNameEditField::editingRectForBounds(CGRect bounds) {
    return insetHorizontally(UITextField::textRectForBounds(bounds));
}

void ItemEditorNameEditField::drawRect(CGRect rect) {
    UITextField::drawRect(rect);
    if (!_drawsBottomBorder)
        return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect b = bounds();
    // A stroke is centred on its path, so a field 50 high has its line at 49.5, covering 49 to 50.
    // On the edge itself, half the width would be clipped.
    const CGPoint line[] = {CGPointMake(CGRectGetMinX(b), CGRectGetMaxY(b) - 0.5),
                            CGPointMake(CGRectGetMaxX(b), CGRectGetMaxY(b) - 0.5)};
    CGContextSetStrokeColorWithColor(context, UIColor_VornExtensions::itemEditorBorderColor()->CGColor());
    CGContextSetLineWidth(context, 1);
    CGContextStrokeLineSegments(context, line, 2);
}
