/*
 * Paints a background and one block of text in drawRect, from state that the setters prepare.
 * setAttributedString makes the layout ahead of time, so drawing just places it; both setters skip
 * a matching value and otherwise ask for a redraw. The shadow is a subview, which layoutSubviews
 * keeps at the bottom edge.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorTextExampleView.h"

#include <algorithm>

#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"
#include "ui-library/iPad/Inspectors/YJIInspectorValueEquality.h"
#include "ui-toolkit/Drawing/HVGeometry.h"

VORN_DEFINE_CLASS(YJIInspectorTextExampleView, UIView)

YJIInspectorTextExampleView::YJIInspectorTextExampleView(CGRect frame)
    : UIView(frame), _bottomGradientView(YJIGradientView::horizontalShadow(false)) {
    // An opaque view must paint its whole area, which is why drawRect fills with white when there
    // is no colour.
    setOpaque(true);
    addSubview(_bottomGradientView);
}

void YJIInspectorTextExampleView::setStyleBackgroundColor(HVColor* color) {
    if (YJIInspectorValuesMatch(color, _styleBackgroundColor))
        return;
    // A copy, so that later changes to the caller's object do not alter what the next value is
    // compared with.
    _styleBackgroundColor = color ? cast<HVColor>(color->copy()) : nullptr;
    setNeedsDisplay();
}

void YJIInspectorTextExampleView::setAttributedString(NSAttributedString* string) {
    if (YJIInspectorValuesMatch(string, _attributedString))
        return;
    _attributedString = string ? cast<NSAttributedString>(string->copy()) : nullptr;
    _textLayout = _attributedString ? YJITextLayout::initWithAttributedString_constraints(
                                          _attributedString, CGSizeMake(LayoutConstraint, LayoutConstraint))
                                    : nullptr;
    setNeedsDisplay();
}

void YJIInspectorTextExampleView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect bounds = this->bounds();
    _bottomGradientView->setFrame(
        CGRectMake(bounds.origin.x, CGRectGetMaxY(bounds) - BottomShadowHeight, bounds.size.width, BottomShadowHeight));
}

void YJIInspectorTextExampleView::drawRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    const float alpha = _styleBackgroundColor ? _styleBackgroundColor->alphaComponent() : 0;
    // No colour and a fully clear one both take the white branch.
    if (alpha != 0) {
        if (alpha < 1)
            YJIDrawPatternBackground(context, NS("YJITransparencyCheckerboardBackground-24"), bounds, CGSizeZero);
        CGContextSetBlendMode(context, kCGBlendModeNormal);
        _styleBackgroundColor->set();
        CGContextFillRect(context, bounds);
    } else {
        UIColor::whiteColor()->setFill();
        CGContextFillRect(context, rect);
    }
    if (!_textLayout)
        return;
    // Text larger than the view starts at its top left.
    CGRect textRect = HVCenteredIntegralRect(bounds, _textLayout->usedSize());
    // In a view 300 wide, text 500 wide would be centred at x -100; the origin is raised to 0 and
    // the text runs off the right.
    textRect.origin.x = std::max(textRect.origin.x, bounds.origin.x);
    textRect.origin.y = std::max(textRect.origin.y, bounds.origin.y);
    _textLayout->drawFlippedInContext_bounds(context, textRect);
}
