// Painting the current path and rectangles, the clip, colours and line style.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGContextState.h"
#include "platform/CoreGraphics/CGPattern.h"

namespace {

void antialias(CGContextRef c) {
    // Antialiasing needs both flags on: one false is enough to give hard edges. The setters only
    // store the flags, so a change reaches Cairo when the next path is drawn or clipped through
    // here.
    const CGContext::GState& state = c->state();
    cairo_set_antialias(c->cairo(), state.shouldAntialias && state.allowsAntialiasing ? CAIRO_ANTIALIAS_DEFAULT
                                                                                       : CAIRO_ANTIALIAS_NONE);
}

// Cairo draws nothing for a zero width; a zero-width line is the thinnest the device shows.
void strokeWithHairline(cairo_t* target) {
    // The stored width stays 0 for a hairline. It is swapped for a device pixel's worth only
    // around the stroke and then put back, so a later change of scale gets a fresh width.
    double width = cairo_get_line_width(target);
    if (width > 0) {
        cairo_stroke_preserve(target);
        return;
    }
    // One device pixel along x, measured in user units. Under a scale of 2 the distance (1, 0)
    // becomes (0.5, 0), so the line is 0.5 wide in user space and one pixel on the device.
    double dx = 1, dy = 0;
    cairo_device_to_user_distance(target, &dx, &dy);
    cairo_set_line_width(target, std::hypot(dx, dy));
    cairo_stroke_preserve(target);
    cairo_set_line_width(target, 0);
}

Ref<CGColor> colorIn(CGColorSpaceRef space, const CGFloat components[]) {
    // Null for a missing space or a pattern space, as plain components cannot describe a pattern.
    // The callers take null to mean that the present colour stays.
    return space && space->model() != kCGColorSpaceModelPattern ? CGColorCreate(space, components) : nullptr;
}

}  // namespace

// The fill, end-of-fill and stroke calls, and the rectangle and ellipse ones built on them, end
// here. An empty path returns before any painting is set up.
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
    if (!c || CGContextIsPathEmpty(c))
        return;
    // The modes split into independent flags: kCGPathEOFillStroke, for example, sets all three,
    // while kCGPathStroke sets only stroke.
    bool fill = mode != kCGPathStroke;
    bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    bool stroke = mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
    antialias(c);
    c->paint([c, fill, evenOdd, stroke](cairo_t* target, CGFloat alpha) {
        if (fill) {
            cairo_set_fill_rule(target, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            c->setSource(target, false, alpha);
            // The path is preserved because the stroke below needs the same one. The stroke comes
            // second so that it lies over the fill's edge.
            cairo_fill_preserve(target);
        }
        if (stroke) {
            c->setSource(target, true, alpha);
            strokeWithHairline(target);
        }
    });
}

void CGContextFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathFill); }
void CGContextEOFillPath(CGContextRef c) { CGContextDrawPath(c, kCGPathEOFill); }
void CGContextStrokePath(CGContextRef c) { CGContextDrawPath(c, kCGPathStroke); }

void CGContextFillRect(CGContextRef c, CGRect rect) { CGContextFillRects(c, &rect, 1); }

// All the rectangles go into one path that is filled once, so where rectangles wound the same way
// overlap, a translucent colour is laid down once and not twice. Whatever path was being built is
// discarded.
void CGContextFillRects(CGContextRef c, const CGRect rects[], size_t count) {
    if (!c)
        return;
    CGContextBeginPath(c);
    CGContextAddRects(c, rects, count);
    CGContextFillPath(c);
}

void CGContextStrokeRect(CGContextRef c, CGRect rect) {
    if (!c)
        return;
    CGContextBeginPath(c);
    CGContextAddRect(c, rect);
    CGContextStrokePath(c);
}

void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width) {
    if (!c)
        return;
    cairo_t* cr = c->cairo();
    // The width is kept by hand instead of by saving the graphics state, so only the width is put
    // back and the other settings are not touched.
    double saved = cairo_get_line_width(cr);
    cairo_set_line_width(cr, width);
    CGContextStrokeRect(c, rect);
    cairo_set_line_width(cr, saved);
}

void CGContextFillEllipseInRect(CGContextRef c, CGRect rect) {
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextFillPath(c);
}

void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect) {
    CGContextBeginPath(c);
    CGContextAddEllipseInRect(c, rect);
    CGContextStrokePath(c);
}

void CGContextStrokeLineSegments(CGContextRef c, const CGPoint points[], size_t count) {
    if (!c)
        return;
    CGContextBeginPath(c);
    // Points are taken in pairs, each pair a subpath of its own. Testing i + 1 < count drops an
    // unpaired last point, so three points give one segment, and avoids the wraparound that count
    // - 1 would have at zero.
    for (size_t i = 0; i + 1 < count; i += 2) {
        CGContextMoveToPoint(c, points[i].x, points[i].y);
        CGContextAddLineToPoint(c, points[i + 1].x, points[i + 1].y);
    }
    CGContextStrokePath(c);
}

void CGContextClearRect(CGContextRef c, CGRect rect) {
    if (c)
        c->clearRect(rect);
}

void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
    // Zero is let through and later drawn as a hairline by strokeWithHairline. Negative widths
    // leave the old one in place.
    if (c && width >= 0)
        cairo_set_line_width(c->cairo(), width);
}

void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
    // Indexed by the CGLineCap value, so the order must follow that enum: butt, round, square. The
    // range test below is what keeps the index inside the table.
    static constexpr cairo_line_cap_t Caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    if (c && cap >= 0 && cap <= kCGLineCapSquare)
        cairo_set_line_cap(c->cairo(), Caps[cap]);
}

void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
    // Indexed by the CGLineJoin value in the order miter, round, bevel; the two must be changed
    // together.
    static constexpr cairo_line_join_t Joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
    if (c && join >= 0 && join <= kCGLineJoinBevel)
        cairo_set_line_join(c->cairo(), Joins[join]);
}

void CGContextSetMiterLimit(CGContextRef c, CGFloat limit) {
    if (c)
        cairo_set_miter_limit(c->cairo(), limit);
}

void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat lengths[], size_t count) {
    if (!c)
        return;
    // Null lengths give an empty list whatever count says, and an empty list means a solid line.
    std::vector<double> dashes(lengths, lengths ? lengths + count : lengths);
    bool anyLength = std::any_of(dashes.begin(), dashes.end(), [](double length) { return length > 0; });
    bool valid = std::all_of(dashes.begin(), dashes.end(), [](double length) { return length >= 0; });
    // Cairo puts the whole context into an error state, after which it draws nothing, when a dash
    // is negative or all are zero. Such lists therefore become a solid line: {0, 0} and {2, -1}
    // are solid, while {2, 2} and {0, 3} are passed on.
    if (dashes.empty() || !anyLength || !valid)
        cairo_set_dash(c->cairo(), nullptr, 0, 0);
    else
        cairo_set_dash(c->cairo(), dashes.data(), static_cast<int>(dashes.size()), phase);
}

void CGContextSetFlatness(CGContextRef c, CGFloat flatness) {
    // Zero and negative values leave the present tolerance as it is.
    if (c && flatness > 0)
        cairo_set_tolerance(c->cairo(), flatness / 2);
}

void CGContextClip(CGContextRef c) {
    if (!c)
        return;
    antialias(c);
    cairo_set_fill_rule(c->cairo(), CAIRO_FILL_RULE_WINDING);
    // cairo_clip intersects with the clip already in force and uses up the path. A clip can only
    // shrink this way; it grows back when a saved state is restored.
    cairo_clip(c->cairo());
}

void CGContextEOClip(CGContextRef c) {
    if (!c)
        return;
    antialias(c);
    cairo_set_fill_rule(c->cairo(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(c->cairo());
    // The fill rule is part of Cairo's own state and would outlast the clip, so it goes back to
    // non-zero winding.
    cairo_set_fill_rule(c->cairo(), CAIRO_FILL_RULE_WINDING);
}

void CGContextClipToRect(CGContextRef c, CGRect rect) { CGContextClipToRects(c, &rect, 1); }

void CGContextClipToRects(CGContextRef c, const CGRect rects[], size_t count) {
    if (!c)
        return;
    // The current path is replaced and then consumed by the clip. Several rectangles wound alike
    // let through their union; a count of zero leaves an empty path, which clips everything away.
    CGContextBeginPath(c);
    CGContextAddRects(c, rects, count);
    CGContextClip(c);
}

CGRect CGContextGetClipBoundingBox(CGContextRef c) {
    if (!c)
        return CGRectNull;
    double x0, y0, x1, y1;
    // The extents come back in user space under the present transform. They bound the clip path
    // only: a clip mask is not looked at, though CGContextClipToMask also clips to its rectangle.
    // A null context gives CGRectNull.
    cairo_clip_extents(c->cairo(), &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color) {
    if (c && color) {
        c->state().fillColor = color;
        // The space is stored along with the colour so that components given later to
        // CGContextSetFillColor are read in the space of the last colour set.
        c->state().fillSpace = color->colorSpace();
    }
}

void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color) {
    if (c && color) {
        c->state().strokeColor = color;
        c->state().strokeSpace = color->colorSpace();
    }
}

void CGContextSetFillColorSpace(CGContextRef c, CGColorSpaceRef space) {
    if (!c || !space)
        return;
    // One entry per colour component plus alpha, all zero but the last: {0, 0, 0, 1} in RGB and
    // {0, 1} in gray.
    std::vector<CGFloat> black(space->numberOfComponents() + 1, 0);
    black.back() = 1;
    c->state().fillSpace = space;
    // For a pattern space colorIn gives null. The space has changed by then but the old colour
    // stays until CGContextSetFillPattern supplies the pattern.
    if (Ref<CGColor> color = colorIn(space, black.data()))
        c->state().fillColor = color;
}

void CGContextSetStrokeColorSpace(CGContextRef c, CGColorSpaceRef space) {
    if (!c || !space)
        return;
    // The same zero components and full alpha as for the fill space, kept in the stroke's own
    // fields.
    std::vector<CGFloat> black(space->numberOfComponents() + 1, 0);
    black.back() = 1;
    c->state().strokeSpace = space;
    if (Ref<CGColor> color = colorIn(space, black.data()))
        c->state().strokeColor = color;
}

void CGContextSetFillColor(CGContextRef c, const CGFloat components[]) {
    // The components are read in the current fill space, so the array must hold its component
    // count plus one for alpha; the length cannot be checked here. Under a pattern space the call
    // does nothing.
    if (c && components)
        if (Ref<CGColor> color = colorIn(c->state().fillSpace.get(), components))
            c->state().fillColor = color;
}

void CGContextSetStrokeColor(CGContextRef c, const CGFloat components[]) {
    if (c && components)
        if (Ref<CGColor> color = colorIn(c->state().strokeSpace.get(), components))
            c->state().strokeColor = color;
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    const CGFloat components[] = {red, green, blue, alpha};
    // Going through the colour setter also makes device RGB the fill space. The temporary colour
    // lives to the end of the statement, by which time the state holds its own reference.
    CGContextSetFillColorWithColor(c, CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components).get());
}

void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    const CGFloat components[] = {red, green, blue, alpha};
    CGContextSetStrokeColorWithColor(c, CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components).get());
}

void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha) {
    const CGFloat components[] = {gray, alpha};
    // This turns the fill space to device gray, so a following CGContextSetFillColor expects two
    // numbers, gray and alpha.
    CGContextSetFillColorWithColor(c, CGColorCreate(CGColorSpaceCreateDeviceGray().get(), components).get());
}

void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha) {
    const CGFloat components[] = {gray, alpha};
    CGContextSetStrokeColorWithColor(c, CGColorCreate(CGColorSpaceCreateDeviceGray().get(), components).get());
}

void CGContextSetFillPattern(CGContextRef c, CGPatternRef pattern, const CGFloat components[]) {
    // The colour is made in the current fill space, so CGContextSetFillColorSpace with a pattern
    // space has to come first.
    if (c)
        CGContextSetFillColorWithColor(c, CGColorCreateWithPattern(c->state().fillSpace.get(), pattern, components).get());
}

void CGContextSetStrokePattern(CGContextRef c, CGPatternRef pattern, const CGFloat components[]) {
    if (c)
        CGContextSetStrokeColorWithColor(c,
                                         CGColorCreateWithPattern(c->state().strokeSpace.get(), pattern, components).get());
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
    // This alpha is separate from the colour's own, so changing the colour does not reset it.
    if (c)
        c->state().alpha = std::clamp(alpha, CGFloat(0), CGFloat(1));
}

void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
    // A value outside the known range is ignored and the former mode stays.
    if (c && mode >= kCGBlendModeNormal && mode <= kCGBlendModePlusLighter)
        c->state().blendMode = mode;
}

void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur) {
    // Black at one third alpha, as gray and alpha.
    const CGFloat components[] = {0, 1.0 / 3};
    CGContextSetShadowWithColor(c, offset, blur, CGColorCreate(CGColorSpaceCreateDeviceGray().get(), components).get());
}

void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color) {
    if (!c)
        return;
    c->state().shadowOffset = offset;
    c->state().shadowBlur = std::max(CGFloat(0), blur);
    // Unlike the fill and stroke setters, this stores a null colour too, which returns the field
    // to its initial value. A negative blur has become 0 above.
    c->state().shadowColor = color;
}

void CGContextSaveGState(CGContextRef c) {
    if (c)
        c->saveGState();
}

void CGContextRestoreGState(CGContextRef c) {
    if (c)
        c->restoreGState();
}

void CGContextBeginTransparencyLayer(CGContextRef c, NSObject*) {
    // A null rectangle means that the caller gave no bounds for the layer. The auxiliary object is
    // not used.
    if (c)
        c->beginTransparencyLayer(nullptr);
}

void CGContextBeginTransparencyLayerWithRect(CGContextRef c, CGRect rect, NSObject*) {
    if (c)
        c->beginTransparencyLayer(&rect);
}

void CGContextEndTransparencyLayer(CGContextRef c) {
    if (c)
        c->endTransparencyLayer();
}

void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias) {
    if (c)
        c->state().shouldAntialias = shouldAntialias;
}

void CGContextSetAllowsAntialiasing(CGContextRef c, bool allowsAntialiasing) {
    if (c)
        c->state().allowsAntialiasing = allowsAntialiasing;
}

void CGContextSetTextMatrix(CGContextRef c, CGAffineTransform matrix) {
    // The text matrix is a member of the context and not a field of GState. It is also where the
    // text position is kept, so setting it moves the position as well.
    if (c)
        c->textMatrix = matrix;
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef c) {
    return c ? c->textMatrix : CGAffineTransformIdentity;
}

void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y) {
    if (c) {
        // Only the translation changes; a scale or rotation set through the text matrix stays.
        c->textMatrix.tx = x;
        c->textMatrix.ty = y;
    }
}

CGPoint CGContextGetTextPosition(CGContextRef c) {
    return c ? CGPointMake(c->textMatrix.tx, c->textMatrix.ty) : CGPointZero;
}

void CGContextFlush(CGContextRef c) {
    if (c)
        c->flush();
}

void CGContextSynchronize(CGContextRef c) { CGContextFlush(c); }
