/*
 * Builds, sizes and draws the callout bubble. The constructor takes the texts and accessory views
 * once and fixes the size from them; layoutSubviews divides the body by the same padding; drawRect
 * paints the outline behind the labels. The arrow's strip lies below the body, so contents are
 * placed by BodyHeight and not by the full height.
 */
#include "platform/MapKit/MKCalloutView.h"

#include <algorithm>
#include <cmath>

#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(MKCalloutView, UIView)

using namespace vorn_uikit;

MKCalloutView::MKCalloutView(MKAnnotationView* annotationView) : UIView(CGRectZero), _annotationView(annotationView) {
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
    MKAnnotation* annotation = annotationView ? MKAnnotationOf(annotationView->annotation()) : nullptr;
    _title->setFont(UIFont::boldSystemFontOfSize(16).get());
    _title->setTextColor(uiColor(NeutralPalette::Text).get());
    _subtitle->setFont(UIFont::systemFontOfSize(12).get());
    _subtitle->setTextColor(uiColor(NeutralPalette::Edge).get());
    for (UILabel* label : {_title.get(), _subtitle.get()}) {
        label->setBackgroundColor(UIColor::clearColor().get());
        addSubview(label);
    }
    if (annotation) {
        _title->setText(annotation->title().get());
        _subtitle->setText(annotation->subtitle().get());
    }
    if (annotationView) {
        _left = annotationView->leftCalloutAccessoryView();
        _right = annotationView->rightCalloutAccessoryView();
    }
    // The wider of the two texts sets the width, and an accessory adds its own width and one
    // padding. Text 90 wide with a 30 wide accessory needs 20 + 90 + 30 + 10 = 150. Past
    // MaximumWidth the bubble stops growing and the labels get less room.
    CGFloat width = 2 * Padding + std::max(_title->sizeThatFits(CGSizeMake(MaximumWidth, BodyHeight)).width,
                                           _subtitle->sizeThatFits(CGSizeMake(MaximumWidth, BodyHeight)).width);
    for (UIView* accessory : {_left.get(), _right.get()})
        if (accessory) {
            addSubview(accessory);
            width += accessory->bounds().size.width + Padding;
        }
    setBounds(CGRectMake(0, 0, std::clamp<CGFloat>(std::ceil(width), MinimumWidth, MaximumWidth), BodyHeight + ArrowHeight));
}

// Puts the middle of the bottom edge on the anchor, rounded to whole points. A bubble 150 wide and
// 60 high pointing at (200, 100) has its origin at (125, 40).
void MKCalloutView::pointAt(CGPoint anchor) {
    const CGSize size = bounds().size;
    setFrame(CGRectMake(std::round(anchor.x - size.width / 2), std::round(anchor.y - size.height), size.width, size.height));
}

void MKCalloutView::layoutSubviews() {
    const CGFloat width = bounds().size.width;
    CGFloat textLeft = Padding, textRight = width - Padding;
    // In a bubble 150 wide, a left accessory of 30 by 30 sits at (10, 9) and the text runs from 50
    // to 140, the 90 the constructor measured.
    if (_left) {
        const CGSize s = _left->bounds().size;
        _left->setFrame(CGRectMake(Padding, std::round((BodyHeight - s.height) / 2), s.width, s.height));
        textLeft += s.width + Padding;
    }
    if (_right) {
        const CGSize s = _right->bounds().size;
        _right->setFrame(CGRectMake(width - Padding - s.width, std::round((BodyHeight - s.height) / 2), s.width, s.height));
        textRight -= s.width + Padding;
    }
    const bool hasSubtitle = _subtitle->text() && _subtitle->text()->length() > 0;
    // Without a subtitle the title moves down from 6 to 13, close to the middle of the body.
    _title->setFrame(CGRectMake(textLeft, hasSubtitle ? 6 : 13, textRight - textLeft, 20));
    _subtitle->setFrame(CGRectMake(textLeft, 27, textRight - textLeft, 16));
    _subtitle->setHidden(!hasSubtitle);
}

void MKCalloutView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGFloat width = bounds().size.width;
    const CGFloat mid = width / 2;
    // The body's rounded outline with the arrow below its middle, as one path.
    const CGFloat r = 8, top = 0.5, bottom = BodyHeight - 0.5, left = 0.5, right = width - 0.5;
    // Half a point of inset keeps the one-wide stroke inside the bounds. The path starts past the
    // top left corner, and each arc call also draws the straight edge leading to it.
    CGContextMoveToPoint(c, left + r, top);
    CGContextAddArcToPoint(c, right, top, right, bottom, r);
    CGContextAddArcToPoint(c, right, bottom, left, bottom, r);
    // The outline runs right to left here. At width 150 the arrow leaves the body at 87, reaches
    // its tip at 75 and returns at 63.
    CGContextAddLineToPoint(c, mid + ArrowHeight, bottom);
    CGContextAddLineToPoint(c, mid, BodyHeight + ArrowHeight - 0.5);
    CGContextAddLineToPoint(c, mid - ArrowHeight, bottom);
    CGContextAddArcToPoint(c, left, bottom, left, top, r);
    CGContextAddArcToPoint(c, left, top, right, top, r);
    CGContextClosePath(c);
    setFill(c, NeutralPalette::Thumb);
    setStroke(c, NeutralPalette::Edge);
    CGContextSetLineWidth(c, 1);
    // Fills and strokes in one call, because painting a path clears it from the context.
    CGContextDrawPath(c, kCGPathFillStroke);
}
