// The context's transform and current path.
#include <cairo.h>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGContextState.h"
#include "platform/CoreGraphics/PathGeometry.h"

namespace {

// Builds the arcs and ellipses of the shared geometry into a context's current path.
class ContextSink : public vorn_cg::PathSink {
public:
    // The pointer is borrowed, so a sink must not outlive its context; the functions below make
    // one on the stack for a single call.
    explicit ContextSink(cairo_t* cr) : _cr(cr) {}
    bool hasCurrentPoint() const override { return cairo_has_current_point(_cr); }
    CGPoint currentPoint() const override {
        // Cairo reports the point in user space, the same space in which the other methods take
        // theirs. It transforms points as they are added, so a later change of transform does not
        // move what is already in the path.
        CGPoint point;
        cairo_get_current_point(_cr, &point.x, &point.y);
        return point;
    }
    void moveTo(CGPoint point) override { cairo_move_to(_cr, point.x, point.y); }
    void lineTo(CGPoint point) override { cairo_line_to(_cr, point.x, point.y); }
    void curveTo(CGPoint c1, CGPoint c2, CGPoint end) override {
        cairo_curve_to(_cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    }
    void close() override { cairo_close_path(_cr); }

private:
    cairo_t* _cr;
};

}  // namespace

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
    // The new step applies to points before the existing transform does: under a scale of 2,
    // translating by (3, 0) moves the drawing 6 device units. Like the other CTM calls it hands
    // setCTM the whole new matrix.
    if (c)
        c->setCTM(CGAffineTransformTranslate(c->state().ctm, tx, ty));
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
    if (c)
        c->setCTM(CGAffineTransformScale(c->state().ctm, sx, sy));
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
    if (c)
        c->setCTM(CGAffineTransformRotate(c->state().ctm, angle));
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform) {
    // The order matters: the argument comes first and the existing CTM second, so points pass
    // through the new transform and then the old one. Swapped, a translation would be applied in
    // device units.
    if (c)
        c->setCTM(CGAffineTransformConcat(transform, c->state().ctm));
}

// Identity for a null context, which makes the conversions below return their argument unchanged.
CGAffineTransform CGContextGetCTM(CGContextRef c) { return c ? c->state().ctm : CGAffineTransformIdentity; }

CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c) { return CGContextGetCTM(c); }

CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint point) {
    return CGPointApplyAffineTransform(point, CGContextGetCTM(c));
}

CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point) {
    // The inverse of the CTM takes device points back. It is worked out again on each call, so
    // converting many points is cheaper with one inverse kept by the caller.
    return CGPointApplyAffineTransform(point, CGAffineTransformInvert(CGContextGetCTM(c)));
}

CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize size) {
    // A size has no position, so only the scale and rotation of the CTM count and its translation
    // drops out.
    return CGSizeApplyAffineTransform(size, CGContextGetCTM(c));
}

CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize size) {
    return CGSizeApplyAffineTransform(size, CGAffineTransformInvert(CGContextGetCTM(c)));
}

CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect rect) {
    // Under a rotation the result is the upright box around the turned rectangle, so converting
    // there and back can give a larger rectangle than the one passed in.
    return CGRectApplyAffineTransform(rect, CGContextGetCTM(c));
}

CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect rect) {
    return CGRectApplyAffineTransform(rect, CGAffineTransformInvert(CGContextGetCTM(c)));
}

void CGContextBeginPath(CGContextRef c) {
    if (c)
        cairo_new_path(c->cairo());
}

void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    if (c)
        cairo_move_to(c->cairo(), x, y);
}

void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
    // With no current point cairo_line_to would act as a move and start a subpath. The test makes
    // a line without a start a no-op.
    if (c && cairo_has_current_point(c->cairo()))
        cairo_line_to(c->cairo(), x, y);
}

void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y) {
    // Without a current point Cairo would begin the curve at its first control point; here the
    // call is dropped instead.
    if (c && cairo_has_current_point(c->cairo()))
        cairo_curve_to(c->cairo(), cp1x, cp1y, cp2x, cp2y, x, y);
}

void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
    if (!c || !cairo_has_current_point(c->cairo()))
        return;
    // The cubic with the same curve: each control point two thirds of the way to the quadratic's.
    double x0, y0;
    // The start point has to be read before the curve is added. From (0, 0) with control (3, 3)
    // and end (6, 0) the cubic's control points are (2, 2) and (4, 2).
    cairo_get_current_point(c->cairo(), &x0, &y0);
    cairo_curve_to(c->cairo(), x0 + 2.0 / 3 * (cpx - x0), y0 + 2.0 / 3 * (cpy - y0), x + 2.0 / 3 * (cpx - x),
                   y + 2.0 / 3 * (cpy - y), x, y);
}

void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
    if (!c)
        return;
    ContextSink sink(c->cairo());
    // Any nonzero value counts as clockwise. The shared geometry asks the sink for the current
    // point and adds its pieces through it.
    vorn_cg::appendArc(sink, {x, y}, radius, startAngle, endAngle, clockwise != 0);
}

void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    if (!c)
        return;
    ContextSink sink(c->cairo());
    vorn_cg::appendArcToPoint(sink, {x1, y1}, {x2, y2}, radius);
}

void CGContextAddRect(CGContextRef c, CGRect rect) {
    if (!c)
        return;
    ContextSink sink(c->cairo());
    vorn_cg::appendRect(sink, rect);
}

void CGContextAddRects(CGContextRef c, const CGRect rects[], size_t count) {
    for (size_t i = 0; i < count; ++i)
        CGContextAddRect(c, rects[i]);
}

void CGContextAddLines(CGContextRef c, const CGPoint points[], size_t count) {
    if (!c || count == 0)
        return;
    // The first point starts a new subpath and is not joined to what came before. It also gives
    // Cairo a current point, so the lines after it need no test, and the check for a zero count
    // above keeps points[0] from being read.
    cairo_move_to(c->cairo(), points[0].x, points[0].y);
    for (size_t i = 1; i < count; ++i)
        cairo_line_to(c->cairo(), points[i].x, points[i].y);
}

void CGContextAddEllipseInRect(CGContextRef c, CGRect rect) {
    if (!c)
        return;
    ContextSink sink(c->cairo());
    vorn_cg::appendEllipse(sink, rect);
}

void CGContextAddPath(CGContextRef c, CGPathRef path) {
    if (!c || !path)
        return;
    cairo_t* cr = c->cairo();
    for (const CGPath::Element& element : path->elements()) {
        // How many points are valid depends on the type: one for a move or line, two for a
        // quadratic, three for a cubic, none for a close.
        const CGPoint* p = element.points;
        switch (element.type) {
            case kCGPathElementMoveToPoint: cairo_move_to(cr, p[0].x, p[0].y); break;
            // Lines and curves go through the guarded calls, so an element with no current point
            // is dropped just as it is when added directly. Points are read in the present user
            // space.
            case kCGPathElementAddLineToPoint: CGContextAddLineToPoint(c, p[0].x, p[0].y); break;
            case kCGPathElementAddQuadCurveToPoint: CGContextAddQuadCurveToPoint(c, p[0].x, p[0].y, p[1].x, p[1].y); break;
            case kCGPathElementAddCurveToPoint:
                CGContextAddCurveToPoint(c, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case kCGPathElementCloseSubpath: cairo_close_path(cr); break;
        }
    }
}

void CGContextClosePath(CGContextRef c) {
    if (c && cairo_has_current_point(c->cairo()))
        cairo_close_path(c->cairo());
}

bool CGContextIsPathEmpty(CGContextRef c) {
    if (!c)
        return true;
    // Cairo is asked for a full copy, so the cost grows with the path. If the Cairo context is in
    // an error state the copy has no data and the path reads as empty.
    cairo_path_t* path = cairo_copy_path(c->cairo());
    bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

CGPoint CGContextGetPathCurrentPoint(CGContextRef c) {
    CGPoint point = CGPointZero;
    if (c && cairo_has_current_point(c->cairo()))
        cairo_get_current_point(c->cairo(), &point.x, &point.y);
    // Zero also stands for having no current point, so a caller cannot tell that from a point at
    // the origin.
    return point;
}

CGRect CGContextGetPathBoundingBox(CGContextRef c) {
    // Measured on a copy in user space, so the box follows the transform in force at the time of
    // the call.
    Ref<CGPath> path = CGContextCopyPath(c);
    return CGPathGetBoundingBox(path.get());
}

Ref<CGPath> CGContextCopyPath(CGContextRef c) {
    if (!c)
        return nullptr;
    auto copy = make<CGMutablePath>();
    cairo_path_t* path = cairo_copy_path(c->cairo());
    bool closed = false;
    // Cairo's data is a flat array in which a header is followed by its points, and header.length
    // counts both: 2 for a move or line, 4 for a curve, 1 for a close. Points therefore start at
    // index 1.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* data = &path->data[i];
        auto point = [&](int index) { return CGPoint{data[index].point.x, data[index].point.y}; };
        // Cairo follows each close with a move back to the subpath's start; the path has none.
        bool skip = closed && data->header.type == CAIRO_PATH_MOVE_TO &&
                    CGPointEqualToPoint(point(1), copy->currentPoint());
        // Updated before the skip, so only the element straight after a close can be dropped. For
        // a rectangle the move that trails the close disappears; a move to another place after a
        // close differs from the current point and is kept.
        closed = data->header.type == CAIRO_PATH_CLOSE_PATH;
        if (skip)
            continue;
        switch (data->header.type) {
            case CAIRO_PATH_MOVE_TO: copy->moveTo(point(1)); break;
            case CAIRO_PATH_LINE_TO: copy->lineTo(point(1)); break;
            case CAIRO_PATH_CURVE_TO: copy->curveTo(point(1), point(2), point(3)); break;
            case CAIRO_PATH_CLOSE_PATH: copy->close(); break;
        }
    }
    cairo_path_destroy(path);
    return copy;
}
