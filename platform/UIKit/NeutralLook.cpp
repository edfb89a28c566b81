/*
 * Draws bezels, bars, check marks, chevrons, badges and thumbs straight into a Core Graphics
 * context. The public functions choose palette colours from the control's state and hand them to
 * small helpers that fill a path, stroke an outline or paint a gradient. Later shapes cover
 * earlier ones, so the order of calls matters: faces before outlines, discs before their symbols.
 * Colours and line widths set here stay in the context afterwards, except in strokeRounded and
 * verticalGradient, which save and restore the graphics state.
 */
#include "platform/UIKit/NeutralLook.h"

#include <algorithm>
#include <array>

#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/CoreGraphics/CGPath.h"
#include "platform/UIKit/UIColor.h"

namespace vorn_uikit {

namespace {

NeutralColor faded(NeutralColor color, CGFloat alpha) { return {color.red, color.green, color.blue, color.alpha * alpha}; }

void fillPath(CGContextRef c, CGPathRef path, NeutralColor color) {
    // Adds to the context's current path, so anything left there would be filled too; the fill
    // then empties the path for the next shape.
    CGContextAddPath(c, path);
    setFill(c, color);
    CGContextFillPath(c);
}

// A one-point outline drawn inside the rectangle's edge.
void strokeInside(CGContextRef c, CGRect rect, CGFloat radius, NeutralColor color) {
    // A stroke is centred on its path, so an inset of half the line width keeps the whole line
    // inside the rectangle. The radius shrinks by the same half point to follow the outer corner,
    // and stops at 0 for square corners.
    Ref<CGPath> outline =
        CGPathCreateWithRoundedRect(CGRectInset(rect, 0.5, 0.5), std::max<CGFloat>(0, radius - 0.5), nullptr);
    CGContextAddPath(c, outline.get());
    setStroke(c, color);
    CGContextSetLineWidth(c, 1);
    CGContextStrokePath(c);
}

// Three points joined by a line with round ends and corners.
void strokeRounded(CGContextRef c, const CGPoint (&points)[3], CGFloat width, NeutralColor color) {
    // The round cap and join would otherwise stay set for whatever is stroked next.
    CGContextSaveGState(c);
    CGContextBeginPath(c);
    CGContextAddLines(c, points, 3);
    setStroke(c, color);
    CGContextSetLineWidth(c, width);
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextSetLineJoin(c, kCGLineJoinRound);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}

void verticalGradient(CGContextRef c, CGRect rect, NeutralColor top, NeutralColor bottom) {
    const CGFloat components[] = {top.red,    top.green,    top.blue,    top.alpha,
                                  bottom.red, bottom.green, bottom.blue, bottom.alpha};
    const CGFloat locations[] = {0, 1};
    Ref<CGGradient> gradient =
        CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB().get(), components, locations, 2);
    // The clip can only be undone by restoring the state, so it has to come after the save.
    CGContextSaveGState(c);
    CGContextClipToRect(c, rect);
    // The gradient spreads without end across its axis, and only the clip holds it to the
    // rectangle's sides. Both points share one x to make it run straight down; which x does not
    // matter.
    CGContextDrawLinearGradient(c, gradient.get(), CGPointMake(0, CGRectGetMinY(rect)),
                                CGPointMake(0, CGRectGetMaxY(rect)), 0);
    CGContextRestoreGState(c);
}

}  // namespace

Ref<UIColor> uiColor(NeutralColor color) {
    return UIColor::colorWithRed_green_blue_alpha(color.red, color.green, color.blue, color.alpha);
}

void setFill(CGContextRef c, NeutralColor color) {
    CGContextSetRGBFillColor(c, color.red, color.green, color.blue, color.alpha);
}

void setStroke(CGContextRef c, NeutralColor color) {
    CGContextSetRGBStrokeColor(c, color.red, color.green, color.blue, color.alpha);
}

void drawBezel(CGContextRef c, CGRect rect, CGFloat radius, bool pressed, bool enabled) {
    // Face and outline fade together, so a disabled bezel lets what lies behind it show through
    // evenly.
    const CGFloat alpha = enabled ? 1 : 0.5;
    Ref<CGPath> face = CGPathCreateWithRoundedRect(rect, radius, nullptr);
    fillPath(c, face.get(), faded(pressed ? NeutralPalette::FacePressed : NeutralPalette::Face, alpha));
    strokeInside(c, rect, radius, faded(pressed ? NeutralPalette::Tint : NeutralPalette::Edge, alpha));
}

void drawTintedBezel(CGContextRef c, CGRect rect, CGFloat radius, bool pressed) {
    Ref<CGPath> face = CGPathCreateWithRoundedRect(rect, radius, nullptr);
    fillPath(c, face.get(), pressed ? NeutralPalette::TintPressed : NeutralPalette::Tint);
    strokeInside(c, rect, radius, NeutralPalette::TintPressed);
}

void drawBarBackground(CGContextRef c, CGRect rect, bool black, CGFloat alpha) {
    verticalGradient(c, rect, faded(black ? NeutralPalette::BlackBarTop : NeutralPalette::BarTop, alpha),
                     faded(black ? NeutralPalette::BlackBarBottom : NeutralPalette::BarBottom, alpha));
    setFill(c, NeutralPalette::BarEdge);
    // Painted over the gradient's last point of height: a bar from 0 to 44 has its line from 43 to
    // 44.
    CGContextFillRect(c, CGRectMake(rect.origin.x, CGRectGetMaxY(rect) - 1, rect.size.width, 1));
}

void drawCheckmark(CGContextRef c, CGRect rect, NeutralColor color) {
    const CGFloat w = rect.size.width, h = rect.size.height;
    // Fractions of the rectangle, with y growing downwards. In a 20 by 20 box at the origin the
    // stroke runs from (2.4, 11) down to (8, 17) and up to (18, 3), 2.8 points wide.
    const CGPoint points[] = {{rect.origin.x + w * 0.12, rect.origin.y + h * 0.55},
                              {rect.origin.x + w * 0.40, rect.origin.y + h * 0.85},
                              {rect.origin.x + w * 0.90, rect.origin.y + h * 0.15}};
    strokeRounded(c, points, std::max<CGFloat>(2, w * 0.14), color);
}

void drawDisclosure(CGContextRef c, CGRect rect, NeutralColor color) {
    const CGFloat size = std::min(rect.size.width, rect.size.height);
    const CGFloat x = CGRectGetMidX(rect) - size * 0.15, y = CGRectGetMidY(rect);
    const CGPoint points[] = {{x, y - size * 0.35}, {x + size * 0.35, y}, {x, y + size * 0.35}};
    strokeRounded(c, points, std::max<CGFloat>(1.5, size * 0.15), color);
}

void drawEditingBadge(CGContextRef c, CGRect rect, bool insertion) {
    setFill(c, insertion ? NeutralColor{0.25, 0.65, 0.30, 1} : NeutralColor{0.85, 0.22, 0.20, 1});
    CGContextFillEllipseInRect(c, rect);
    // A 25-point badge gets a bar 4 points thick and 14 long. The insertion cross adds the same
    // bar with its width and height swapped.
    const CGFloat bar = rect.size.height * 0.16, length = rect.size.width * 0.56;
    setFill(c, NeutralPalette::Thumb);
    CGContextFillRect(c, CGRectMake(CGRectGetMidX(rect) - length / 2, CGRectGetMidY(rect) - bar / 2, length, bar));
    if (insertion)
        CGContextFillRect(c, CGRectMake(CGRectGetMidX(rect) - bar / 2, CGRectGetMidY(rect) - length / 2, bar, length));
}

void drawDetailDisclosure(CGContextRef c, CGRect rect, bool pressed) {
    setFill(c, pressed ? NeutralPalette::TintPressed : NeutralPalette::Tint);
    CGContextFillEllipseInRect(c, rect);
    // A fifth is taken off each side, so a 30-point badge leaves an 18-point box for the chevron.
    drawDisclosure(c, CGRectInset(rect, rect.size.width * 0.2, rect.size.height * 0.2), NeutralPalette::TextOnTint);
}

void drawThumb(CGContextRef c, CGRect rect, bool pressed) {
    setFill(c, pressed ? NeutralPalette::FacePressed : NeutralPalette::Thumb);
    CGContextFillEllipseInRect(c, rect);
    setStroke(c, NeutralPalette::Edge);
    CGContextSetLineWidth(c, 1);
    // The half-point inset keeps the one-point ring within the disc just filled.
    CGContextStrokeEllipseInRect(c, CGRectInset(rect, 0.5, 0.5));
}

}  // namespace vorn_uikit
