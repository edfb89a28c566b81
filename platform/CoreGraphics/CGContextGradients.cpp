// Gradients and shadings: Cairo patterns painted over the clip.
#include <cairo.h>

#include <cmath>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGContextState.h"

namespace {

// Multiplies only each stop's alpha and leaves its colour alone, so a stop of alpha 0.5 under a
// global alpha of 0.5 is added at 0.25. The pattern handed in is the one returned; the caller
// still owns it.
cairo_pattern_t* withStops(cairo_pattern_t* pattern, CGGradientRef gradient, CGFloat alpha) {
    for (const CGGradient::Stop& stop : gradient->stops())
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.rgba[0], stop.rgba[1], stop.rgba[2],
                                          stop.rgba[3] * alpha);
    return pattern;
}

// A length in user space longer than the clip is across, so that shapes built with it cover it.
double beyondClip(cairo_t* cr) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    // Adding the corner distances to the diagonal makes the result exceed every clip coordinate,
    // so it also serves as a reach from the origin. A clip from (0, 0) to (30, 40) gives 2 * (50 +
    // 70) + 1 = 241. The final 1 keeps it positive for an empty clip.
    return 2 * (std::hypot(x1 - x0, y1 - y0) + std::fabs(x0) + std::fabs(y0) + std::fabs(x1) + std::fabs(y1)) + 1;
}

// A layer the context drew into for a shadow or a clip mask is not clipped; a paint that fills
// the clip must be limited to it there too.
void limitToClipOf(CGContextRef c, cairo_t* target) {
    // The context's own target already carries the clip.
    if (target == c->cairo())
        return;
    // The rectangles come back in user space. Cairo reports an error status when the clip can't be
    // expressed as such rectangles, and the branch below then settles for its bounding box. The
    // list has to be destroyed in either case.
    cairo_rectangle_list_t* rectangles = cairo_copy_clip_rectangle_list(c->cairo());
    cairo_new_path(target);
    if (rectangles->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < rectangles->num_rectangles; ++i) {
            const cairo_rectangle_t& r = rectangles->rectangles[i];
            cairo_rectangle(target, r.x, r.y, r.width, r.height);
        }
    } else {
        double x0, y0, x1, y1;
        cairo_clip_extents(c->cairo(), &x0, &y0, &x1, &y1);
        cairo_rectangle(target, x0, y0, x1 - x0, y1 - y0);
    }
    cairo_rectangle_list_destroy(rectangles);
    cairo_clip(target);
}

// The part of the plane between the lines through `from` and `to` across the axis between them.
void clipToBand(cairo_t* cr, CGPoint start, CGPoint end, bool before, bool after) {
    // The length is a divisor below, so the two points must differ; drawAxial turns equal points
    // away.
    double ux = end.x - start.x, uy = end.y - start.y, length = std::hypot(ux, uy);
    double far = beyondClip(cr);
    // These are fractions of the axis, 0 at the start and 1 at the end. For an axis from (0, 0) to
    // (10, 0) with far = 100 and only `before` set, lower is -10 and upper is 1: the band runs
    // from x = -100 to x = 10, and 100 to either side of the axis.
    double lower = before ? -far / length : 0, upper = after ? 1 + far / length : 1;
    double nx = -uy / length * far, ny = ux / length * far;
    cairo_new_path(cr);
    cairo_move_to(cr, start.x + ux * lower + nx, start.y + uy * lower + ny);
    cairo_line_to(cr, start.x + ux * upper + nx, start.y + uy * upper + ny);
    cairo_line_to(cr, start.x + ux * upper - nx, start.y + uy * upper - ny);
    cairo_line_to(cr, start.x + ux * lower - nx, start.y + uy * lower - ny);
    cairo_close_path(cr);
    cairo_clip(cr);
}

void drawAxial(CGContextRef c, CGGradientRef gradient, CGPoint start, CGPoint end, bool before, bool after) {
    if (!c || !gradient || (start.x == end.x && start.y == end.y))
        return;
    // The pattern is built inside the painter because the alpha is known only there, and each run
    // frees its own. No reach is passed, as the paint can fill the whole clip.
    c->paint([=](cairo_t* target, CGFloat alpha) {
        // Keeps the clips and source set below from outlasting this paint.
        cairo_save(target);
        limitToClipOf(c, target);
        cairo_pattern_t* pattern = withStops(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), gradient, alpha);
        cairo_pattern_set_extend(pattern, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        // Cairo's padding extends both ends at once, so extending a single end means padding both
        // and clipping the other away.
        if (before != after)
            clipToBand(target, start, end, before, after);
        cairo_set_source(target, pattern);
        if (c->isMeasuringCoverage())
            c->setSource(target, false, alpha);
        cairo_paint(target);
        // Cairo's context holds its own reference to a source, so this drops only the local one.
        cairo_pattern_destroy(pattern);
        cairo_restore(target);
    });
}

void drawRadial(CGContextRef c, CGGradientRef gradient, CGPoint startCenter, CGFloat startRadius, CGPoint endCenter,
                CGFloat endRadius, bool before, bool after) {
    // Unlike the axial case, coinciding centres are accepted: concentric circles still have a
    // gradient between their radii.
    if (!c || !gradient)
        return;
    c->paint([=](cairo_t* target, CGFloat alpha) {
        cairo_save(target);
        limitToClipOf(c, target);
        cairo_pattern_t* pattern = withStops(
            cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius),
            gradient, alpha);
        cairo_pattern_set_extend(pattern, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        if (before != after) {
            // Extending one way only: the start circle's inside is before the start, the end
            // circle's outside after the end.
            cairo_new_path(target);
            if (before) {
                cairo_arc(target, endCenter.x, endCenter.y, endRadius, 0, 2 * M_PI);
            } else {
                double far = beyondClip(target);
                cairo_rectangle(target, -far, -far, 2 * far, 2 * far);
                // Without a new subpath, the arc would be joined by a line to the rectangle's
                // corner.
                cairo_new_sub_path(target);
                cairo_arc(target, startCenter.x, startCenter.y, startRadius, 0, 2 * M_PI);
                // Rectangle and circle wind the same way, so the default winding rule would fill
                // the circle too. Even-odd leaves it as a hole: a start radius of 10 keeps
                // everything farther than 10 from the start centre.
                cairo_set_fill_rule(target, CAIRO_FILL_RULE_EVEN_ODD);
            }
            cairo_clip(target);
        }
        cairo_set_source(target, pattern);
        if (c->isMeasuringCoverage())
            c->setSource(target, false, alpha);
        cairo_paint(target);
        cairo_pattern_destroy(pattern);
        cairo_restore(target);
    });
}

}  // namespace

void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef gradient, CGPoint startPoint, CGPoint endPoint,
                                 uint32_t options) {
    drawAxial(c, gradient, startPoint, endPoint, options & kCGGradientDrawsBeforeStartLocation,
              options & kCGGradientDrawsAfterEndLocation);
}

void CGContextDrawRadialGradient(CGContextRef c, CGGradientRef gradient, CGPoint startCenter, CGFloat startRadius,
                                 CGPoint endCenter, CGFloat endRadius, uint32_t options) {
    drawRadial(c, gradient, startCenter, startRadius, endCenter, endRadius,
               options & kCGGradientDrawsBeforeStartLocation, options & kCGGradientDrawsAfterEndLocation);
}

void CGContextDrawShading(CGContextRef c, CGShadingRef shading) {
    if (!shading)
        return;
    // A null context is caught by either helper. The shading's sampled gradient then takes the
    // same route as a plain gradient, with its extend flags in place of the option bits.
    if (shading->isRadial())
        drawRadial(c, shading->samples(), shading->start(), shading->startRadius(), shading->end(),
                   shading->endRadius(), shading->extendStart(), shading->extendEnd());
    else
        drawAxial(c, shading->samples(), shading->start(), shading->end(), shading->extendStart(),
                  shading->extendEnd());
}
