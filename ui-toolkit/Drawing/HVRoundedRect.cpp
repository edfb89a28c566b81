/*
 * Builds rounded rectangles from moves, lines and tangent arcs, sent either to a path or to a
 * context's current path. The public functions choose the target and wrap it in a PathSink, so the
 * shape code is written once for both. The whole shape is a fixed sequence of four arcs, while the
 * per-corner shape walks the corners in order and lets the mask decide what each one adds. The
 * radius is passed on as given, without being limited to half a side.
 */
#include "ui-toolkit/Drawing/HVRoundedRect.h"

namespace {

// The path operations the shapes need, on a path or on a context's current path.
struct PathSink {
    // One of the two is set by the functions at the end; the path is tested first, and the context
    // is used when it is null.
    CGMutablePathRef path = nullptr;
    CGContextRef context = nullptr;

    void moveTo(CGPoint p) const {
        if (path) CGPathMoveToPoint(path, nullptr, p.x, p.y);
        else CGContextMoveToPoint(context, p.x, p.y);
    }
    void lineTo(CGPoint p) const {
        if (path) CGPathAddLineToPoint(path, nullptr, p.x, p.y);
        else CGContextAddLineToPoint(context, p.x, p.y);
    }
    void arcTo(CGPoint through, CGPoint towards, CGFloat radius) const {
        if (path) CGPathAddArcToPoint(path, nullptr, through.x, through.y, towards.x, towards.y, radius);
        else CGContextAddArcToPoint(context, through.x, through.y, towards.x, towards.y, radius);
    }
    void close() const {
        if (path) CGPathCloseSubpath(path);
        else CGContextClosePath(context);
    }
};

void addRoundedRect(const PathSink& sink, CGRect rect, CGFloat r) {
    const CGFloat minX = CGRectGetMinX(rect), maxX = CGRectGetMaxX(rect);
    const CGFloat minY = CGRectGetMinY(rect), maxY = CGRectGetMaxY(rect);
    // Adding an arc to a point also draws the straight line up to where the arc begins, so the
    // four arcs bring the sides with them. Starting mid-edge gives the first arc a line to begin
    // from, and closing draws the remaining half of that edge.
    sink.moveTo(CGPointMake(CGRectGetMidX(rect), maxY));
    sink.arcTo(CGPointMake(minX, maxY), CGPointMake(minX, minY), r);
    sink.arcTo(CGPointMake(minX, minY), CGPointMake(maxX, minY), r);
    sink.arcTo(CGPointMake(maxX, minY), CGPointMake(maxX, maxY), r);
    sink.arcTo(CGPointMake(maxX, maxY), CGPointMake(minX, maxY), r);
    sink.close();
}

// For each set of drawn edges (the mask's high nibble), the corner that begins a run of
// consecutive drawn edges, so that the run is one subpath.
constexpr int startCornerForEdges[16] = {0, 3, 0, 3, 1, 1, 0, 3, 2, 2, 0, 2, 1, 1, 0, 0};
// The bit of the edge leaving each corner.
constexpr uint8_t outgoingEdge[4] = {HVRoundedRectEdge0To1, HVRoundedRectEdge1To2, HVRoundedRectEdge2To3,
                                     HVRoundedRectEdge3To0};

void addRoundedRectWithCorners(const PathSink& sink, CGRect rect, CGFloat r, uint8_t mask) {
    const CGFloat minX = CGRectGetMinX(rect), maxX = CGRectGetMaxX(rect);
    const CGFloat minY = CGRectGetMinY(rect), maxY = CGRectGetMaxY(rect);
    const CGPoint corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    // The point r before each corner on the edge that comes into it.
    const CGPoint before[4] = {{minX, minY + r}, {maxX - r, minY}, {maxX, maxY - r}, {minX + r, maxY}};

    // Beginning elsewhere could split a run. With edges 3 to 0 and 0 to 1 drawn, a walk from
    // corner 0 would make two subpaths, while the table's corner 3 gives one.
    const int start = startCornerForEdges[mask >> 4];
    bool newSubpath = true;
    for (int step = 0; step < 4; ++step) {
        const int k = (start + step) % 4;
        const bool edgeDrawn = mask & outgoingEdge[k];
        // No drawn edge enters or leaves this corner, so it adds nothing even if the mask rounds
        // it.
        if (newSubpath && !edgeDrawn)
            continue;
        // Take mask 0x23 with a radius of 12 on a rectangle at 10,20 of 100 × 60. Corner 0 moves
        // to 10,32 and arcs to 22,20; corner 1 draws the line to 98,20 and arcs to 110,32. Corners
        // 2 and 3 are then skipped.
        if (mask & (1u << k)) {
            if (newSubpath)
                sink.moveTo(before[k]);
            sink.arcTo(corners[k], corners[(k + 1) % 4], r);
        } else if (newSubpath) {
            sink.moveTo(corners[k]);
        } else {
            sink.lineTo(corners[k]);
        }
        // An edge that is not drawn ends the subpath, so the next corner has to move before it can
        // draw.
        newSubpath = !edgeDrawn;
    }
    // The walk stops at corner 3, so with all edges drawn the last one, back to corner 0, comes
    // from closing.
    if ((mask & HVRoundedRectAllEdges) == HVRoundedRectAllEdges)
        sink.close();
}

}  // namespace

void HVAddRoundedRectToContext(CGContextRef context, CGRect rect, CGFloat radius) {
    if (context)
        addRoundedRect(PathSink{.context = context}, rect, radius);
}

void HVAddRoundedRectToPath(CGMutablePathRef path, CGRect rect, CGFloat radius) {
    if (path)
        addRoundedRect(PathSink{.path = path}, rect, radius);
}

void HVAddRoundedRectWithCorners(NSObject* pathOrContext, CGRect rect, CGFloat radius, uint8_t mask) {
    if (auto* path = cast<CGMutablePath>(pathOrContext))
        addRoundedRectWithCorners(PathSink{.path = path}, rect, radius, mask);
    else if (auto* context = cast<CGContext>(pathOrContext))
        addRoundedRectWithCorners(PathSink{.context = context}, rect, radius, mask);
}
