/*
 * Builds paths as a flat list of move, line, curve and close elements, and reads them back for
 * bounds, comparison and enumeration. The free functions turn away null paths, apply the optional
 * transform and hand the points to the mutable path's building methods, which append elements and
 * keep the current point and the subpath start in step. Rectangles, ellipses and arcs pass through
 * a sink instead, so that the shared geometry routines work in untransformed space while the path
 * stores transformed points. A move has to come first: until then lines, curves and closes are
 * dropped.
 */
#include "platform/CoreGraphics/CGPath.h"

#include <algorithm>

#include "platform/CoreGraphics/PathGeometry.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGPath, NSObject)
VORN_DEFINE_CLASS(CGMutablePath, CGPath)

namespace {

// Compares the type and all three point slots, exactly and without tolerance. Slots that a type
// leaves unused can take part because the building methods brace-initialise each element, which
// gives spare slots the same default value.
bool equalPoints(const CGPath::Element& a, const CGPath::Element& b) {
    for (int i = 0; i < 3; ++i)
        if (!CGPointEqualToPoint(a.points[i], b.points[i]))
            return false;
    return a.type == b.type;
}

// Builds into a path in the untransformed space of the arc geometry, transforming what it adds.
class TransformingSink : public vorn_cg::PathSink {
public:
    // A null transform becomes the identity. The inverse is worked out once here, because the path
    // stores transformed points while the geometry asks for the current point in its own space.
    TransformingSink(CGMutablePath* path, const CGAffineTransform* m)
        : _path(path), _m(m ? *m : CGAffineTransformIdentity), _inverse(CGAffineTransformInvert(_m)) {}
    bool hasCurrentPoint() const override { return _path->hasCurrentPoint(); }
    // With x doubled and then shifted by 100, a stored current point of (110, 0) is reported as
    // (5, 0), the space in which the arc's centre and radius are given.
    CGPoint currentPoint() const override { return CGPointApplyAffineTransform(_path->currentPoint(), _inverse); }
    void moveTo(CGPoint point) override { _path->moveTo(apply(point)); }
    void lineTo(CGPoint point) override { _path->lineTo(apply(point)); }
    void curveTo(CGPoint c1, CGPoint c2, CGPoint end) override { _path->curveTo(apply(c1), apply(c2), apply(end)); }
    void close() override { _path->close(); }

private:
    CGPoint apply(CGPoint point) const { return CGPointApplyAffineTransform(point, _m); }
    // Borrowed, not owned: a sink lives on the stack for the length of one adding call.
    CGMutablePath* _path;
    CGAffineTransform _m;
    CGAffineTransform _inverse;
};

CGPoint transformed(const CGAffineTransform* m, CGFloat x, CGFloat y) {
    return m ? CGPointApplyAffineTransform({x, y}, *m) : CGPoint{x, y};
}

}  // namespace

// The cast yields null for a null argument or an object of another class, and both compare as
// unequal. A mutable and an immutable path with the same elements are equal.
bool CGPath::isEqual(NSObject* other) {
    auto* path = dynamic_cast<CGPath*>(other);
    return path && CGPathEqualToPath(this, path);
}

void CGMutablePath::moveTo(CGPoint point) {
    // Each move is recorded, even straight after another move; only the last one sets where the
    // next close returns to.
    _elements.push_back({kCGPathElementMoveToPoint, {point}});
    _currentPoint = _subpathStart = point;
    _hasCurrentPoint = true;
}

void CGMutablePath::lineTo(CGPoint point) {
    if (!_hasCurrentPoint)
        return;
    _elements.push_back({kCGPathElementAddLineToPoint, {point}});
    _currentPoint = point;
}

void CGMutablePath::quadCurveTo(CGPoint control, CGPoint end) {
    if (!_hasCurrentPoint)
        return;
    _elements.push_back({kCGPathElementAddQuadCurveToPoint, {control, end}});
    _currentPoint = end;
}

void CGMutablePath::curveTo(CGPoint control1, CGPoint control2, CGPoint end) {
    if (!_hasCurrentPoint)
        return;
    _elements.push_back({kCGPathElementAddCurveToPoint, {control1, control2, end}});
    _currentPoint = end;
}

void CGMutablePath::close() {
    // The current point is set only after a move has been pushed, so the list has a last element
    // whenever the second test runs. A repeated close adds nothing.
    if (!_hasCurrentPoint || _elements.back().type == kCGPathElementCloseSubpath)
        return;
    _elements.push_back({kCGPathElementCloseSubpath, {}});
    // A line added after a close therefore starts from the beginning of the closed subpath, with
    // no new move needed.
    _currentPoint = _subpathStart;
}

void CGMutablePath::append(const CGPath* path, const CGAffineTransform* m) {
    for (const Element& element : path->elements()) {
        // The elements are replayed through the building methods rather than copied across in
        // bulk, so the current point and subpath start end up as if the path had been drawn here.
        Element copy = element;
        // Spare slots are transformed as well, but the switch passes on only the points its type
        // uses, so they do not reach the new element.
        if (m)
            for (CGPoint& point : copy.points)
                point = CGPointApplyAffineTransform(point, *m);
        switch (copy.type) {
            case kCGPathElementMoveToPoint: moveTo(copy.points[0]); break;
            case kCGPathElementAddLineToPoint: lineTo(copy.points[0]); break;
            case kCGPathElementAddQuadCurveToPoint: quadCurveTo(copy.points[0], copy.points[1]); break;
            case kCGPathElementAddCurveToPoint: curveTo(copy.points[0], copy.points[1], copy.points[2]); break;
            case kCGPathElementCloseSubpath: close(); break;
        }
    }
}

Ref<CGMutablePath> CGPathCreateMutable() { return make<CGMutablePath>(); }

Ref<CGMutablePath> CGPathCreateMutableCopy(CGPathRef path) {
    if (!path)
        return nullptr;
    auto copy = make<CGMutablePath>();
    copy->append(path, nullptr);
    return copy;
}

Ref<CGPath> CGPathCreateCopy(CGPathRef path) { return CGPathCreateMutableCopy(path); }

Ref<CGPath> CGPathCreateWithRect(CGRect rect, const CGAffineTransform* transform) {
    auto path = make<CGMutablePath>();
    CGPathAddRect(path.get(), transform, rect);
    return path;
}

Ref<CGPath> CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* transform) {
    auto path = make<CGMutablePath>();
    CGPathAddEllipseInRect(path.get(), transform, rect);
    return path;
}

Ref<CGPath> CGPathCreateWithRoundedRect(CGRect rect, CGFloat radius, const CGAffineTransform* transform) {
    rect = CGRectStandardize(rect);
    // Standardizing first makes both sides non-negative, which keeps the clamp's upper bound from
    // falling below 0. A 10 by 4 rectangle with a radius of 5 gets a radius of 2.
    radius = std::clamp<CGFloat>(radius, 0, std::min(rect.size.width, rect.size.height) / 2);
    auto path = make<CGMutablePath>();
    if (radius <= 0) {
        CGPathAddRect(path.get(), transform, rect);
        return path;
    }
    const CGFloat minX = CGRectGetMinX(rect), maxX = CGRectGetMaxX(rect);
    const CGFloat minY = CGRectGetMinY(rect), maxY = CGRectGetMaxY(rect);
    // Each arc needs a current point and draws the straight edge up to its own start. For a 10 by
    // 10 rectangle at the origin with radius 2, the path starts at (2, 0), the first arc adds a
    // line to (8, 0) and a curve to (10, 2), and the fourth ends back at (2, 0).
    CGPathMoveToPoint(path.get(), transform, minX + radius, minY);
    CGPathAddArcToPoint(path.get(), transform, maxX, minY, maxX, maxY, radius);
    CGPathAddArcToPoint(path.get(), transform, maxX, maxY, minX, maxY, radius);
    CGPathAddArcToPoint(path.get(), transform, minX, maxY, minX, minY, radius);
    CGPathAddArcToPoint(path.get(), transform, minX, minY, maxX, minY, radius);
    CGPathCloseSubpath(path.get());
    return path;
}

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
    if (path)
        path->moveTo(transformed(m, x, y));
}

void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
    if (path)
        path->lineTo(transformed(m, x, y));
}

void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy, CGFloat x,
                               CGFloat y) {
    if (path)
        path->quadCurveTo(transformed(m, cpx, cpy), transformed(m, x, y));
}

void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                           CGFloat cp2y, CGFloat x, CGFloat y) {
    if (path)
        path->curveTo(transformed(m, cp1x, cp1y), transformed(m, cp2x, cp2y), transformed(m, x, y));
}

void CGPathCloseSubpath(CGMutablePathRef path) {
    if (path)
        path->close();
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
    if (!path)
        return;
    TransformingSink sink(path, m);
    vorn_cg::appendRect(sink, rect);
}

void CGPathAddRects(CGMutablePathRef path, const CGAffineTransform* m, const CGRect rects[], size_t count) {
    for (size_t i = 0; i < count; ++i)
        CGPathAddRect(path, m, rects[i]);
}

void CGPathAddLines(CGMutablePathRef path, const CGAffineTransform* m, const CGPoint points[], size_t count) {
    if (!path || count == 0)
        return;
    // Starts a new subpath even when the path already has a current point; a single point adds
    // just this move.
    path->moveTo(transformed(m, points[0].x, points[0].y));
    for (size_t i = 1; i < count; ++i)
        path->lineTo(transformed(m, points[i].x, points[i].y));
}

void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
    if (!path)
        return;
    TransformingSink sink(path, m);
    vorn_cg::appendEllipse(sink, rect);
}

void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    if (!path)
        return;
    // The arc is laid out as a true circle and its points are transformed afterwards, so an uneven
    // scale turns it into part of an ellipse.
    TransformingSink sink(path, m);
    vorn_cg::appendArc(sink, {x, y}, radius, startAngle, endAngle, clockwise);
}

void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
                         CGFloat y2, CGFloat radius) {
    if (!path)
        return;
    // The radius and tangent points belong to the untransformed corner. Transforming the corner
    // first would give a different curve under any uneven scale.
    TransformingSink sink(path, m);
    vorn_cg::appendArcToPoint(sink, {x1, y1}, {x2, y2}, radius);
}

void CGPathAddPath(CGMutablePathRef path, const CGAffineTransform* m, CGPathRef other) {
    if (path && other)
        path->append(other, m);
}

bool CGPathIsEmpty(CGPathRef path) { return !path || path->elements().empty(); }

bool CGPathEqualToPath(CGPathRef a, CGPathRef b) {
    // Two null paths are equal through this test, which leaves the next one to reject a single
    // null.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // The form with both end iterators also returns false when the lists differ in length.
    return std::equal(a->elements().begin(), a->elements().end(), b->elements().begin(), b->elements().end(),
                      equalPoints);
}

CGPoint CGPathGetCurrentPoint(CGPathRef path) {
    return path && path->hasCurrentPoint() ? path->currentPoint() : CGPointZero;
}

CGRect CGPathGetBoundingBox(CGPathRef path) {
    if (CGPathIsEmpty(path))
        return CGRectNull;
    // Indexed by element type, so the order must follow the enum's values. The 0 for a close keeps
    // its spare slots from pulling the box towards a point that is not on the path.
    static constexpr int PointCounts[] = {1, 1, 2, 3, 0};
    // The null rectangle adds nothing to a union, so the first point alone sets the box; a path
    // with a single move gets a box of zero size there.
    CGRect box = CGRectNull;
    for (const CGPath::Element& element : path->elements())
        for (int i = 0; i < PointCounts[element.type]; ++i)
            box = CGRectUnion(box, CGRect{element.points[i], {0, 0}});
    return box;
}

void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function) {
    if (!path || !function)
        return;
    for (const CGPath::Element& element : path->elements()) {
        // The callback receives a non-const pointer to points, so it is given a copy and cannot
        // alter the path through it. The pointer lasts only for the call, so a callback that keeps
        // points has to copy them.
        CGPath::Element copy = element;
        CGPathElement out{copy.type, copy.points};
        function(info, &out);
    }
}
