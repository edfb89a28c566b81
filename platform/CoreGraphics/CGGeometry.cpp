/*
 * Answers questions about rectangles passed by value: their edges, insets, unions, intersections,
 * hit tests and cuts. Negative sizes are turned around by CGRectStandardize, either directly or
 * through the edge getters built on it, so callers may pass a rectangle drawn from any corner. The
 * null rectangle is recognised by its infinite origin, and the combining functions test for it
 * before they calculate, because infinity would spread into the result. The edge getters and
 * CGRectDivide make no such test.
 */
#include "platform/CoreGraphics/CGGeometry.h"

#include <algorithm>
#include <cmath>

// One infinite origin coordinate of either sign is enough; the size plays no part.
bool CGRectIsNull(CGRect rect) { return std::isinf(rect.origin.x) || std::isinf(rect.origin.y); }

// Compares with zero exactly, so a rectangle of size -4 by -6 is not empty: standardized it covers
// 4 by 6.
bool CGRectIsEmpty(CGRect rect) { return CGRectIsNull(rect) || rect.size.width == 0 || rect.size.height == 0; }

CGRect CGRectStandardize(CGRect rect) {
    if (rect.size.width < 0) {
        // The origin must move before the sign of the size flips: x 10 with width -4 becomes x 6
        // with width 4.
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

CGFloat CGRectGetMinX(CGRect rect) { return CGRectStandardize(rect).origin.x; }
CGFloat CGRectGetMinY(CGRect rect) { return CGRectStandardize(rect).origin.y; }
CGFloat CGRectGetWidth(CGRect rect) { return std::fabs(rect.size.width); }
CGFloat CGRectGetHeight(CGRect rect) { return std::fabs(rect.size.height); }
CGFloat CGRectGetMaxX(CGRect rect) { return CGRectGetMinX(rect) + CGRectGetWidth(rect); }
CGFloat CGRectGetMaxY(CGRect rect) { return CGRectGetMinY(rect) + CGRectGetHeight(rect); }
CGFloat CGRectGetMidX(CGRect rect) { return CGRectGetMinX(rect) + CGRectGetWidth(rect) / 2; }
CGFloat CGRectGetMidY(CGRect rect) { return CGRectGetMinY(rect) + CGRectGetHeight(rect) / 2; }

CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(rect))
        return CGRectNull;
    // Without this a positive dx would widen a flipped rectangle instead of shrinking it.
    rect = CGRectStandardize(rect);
    rect = CGRectMake(rect.origin.x + dx, rect.origin.y + dy, rect.size.width - 2 * dx, rect.size.height - 2 * dy);
    // A width of 4 inset by 3 leaves 4 - 6 = -2 and gives null, while an inset of exactly half
    // leaves a rectangle of zero width.
    return rect.size.width < 0 || rect.size.height < 0 ? CGRectNull : rect;
}

CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(rect))
        return CGRectNull;
    rect = CGRectStandardize(rect);
    rect.origin.x += dx;
    rect.origin.y += dy;
    return rect;
}

CGRect CGRectIntegral(CGRect rect) {
    if (CGRectIsNull(rect))
        return CGRectNull;
    rect = CGRectStandardize(rect);
    // Each edge is rounded outwards by itself, since rounding the size could cut a part off: x 0.5
    // with width 1 spans 0.5 to 1.5 and becomes 0 to 2.
    CGFloat minX = std::floor(rect.origin.x), minY = std::floor(rect.origin.y);
    CGFloat maxX = std::ceil(rect.origin.x + rect.size.width), maxY = std::ceil(rect.origin.y + rect.size.height);
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectUnion(CGRect a, CGRect b) {
    if (CGRectIsNull(a))
        return CGRectIsNull(b) ? CGRectNull : CGRectStandardize(b);
    if (CGRectIsNull(b))
        return CGRectStandardize(a);
    CGFloat minX = std::min(CGRectGetMinX(a), CGRectGetMinX(b)), minY = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)), maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectNull;
    CGFloat minX = std::max(CGRectGetMinX(a), CGRectGetMinX(b)), minY = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat maxX = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b)), maxY = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // The comparison is strict, so rectangles that only touch share a rectangle without area, not
    // null: 0 to 2 and 2 to 4 meet in width 0 at x 2.
    if (maxX < minX || maxY < minY)
        return CGRectNull;
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

bool CGRectIntersectsRect(CGRect a, CGRect b) {
    CGRect common = CGRectIntersection(a, b);
    // Touching edges come back from the intersection as zero width or height, which does not count
    // as overlap here.
    return !CGRectIsNull(common) && common.size.width > 0 && common.size.height > 0;
}

bool CGRectContainsPoint(CGRect rect, CGPoint point) {
    return !CGRectIsNull(rect) && point.x >= CGRectGetMinX(rect) && point.x < CGRectGetMaxX(rect) &&
           point.y >= CGRectGetMinY(rect) && point.y < CGRectGetMaxY(rect);
}

bool CGRectContainsRect(CGRect outer, CGRect inner) {
    if (CGRectIsNull(outer) || CGRectIsNull(inner))
        return false;
    // Edges are inclusive on both sides, unlike the point test, so a rectangle contains itself.
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMinY(inner) >= CGRectGetMinY(outer) &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

void CGRectDivide(CGRect rect, CGRect* slice, CGRect* remainder, CGFloat amount, CGRectEdge edge) {
    rect = CGRectStandardize(rect);
    bool horizontal = edge == CGRectMinXEdge || edge == CGRectMaxXEdge;
    CGFloat extent = horizontal ? rect.size.width : rect.size.height;
    // Standardizing first keeps the extent from being negative, which std::clamp needs for its
    // bounds to be in order.
    amount = std::clamp(amount, CGFloat(0), extent);
    CGRect first = rect, rest = rect;
    if (horizontal) {
        first.size.width = amount;
        rest.size.width = extent - amount;
        // At a minimum edge the slice keeps the origin and the remainder moves; at a maximum edge
        // it is the other way round. Cutting 3 off the right of a width of 10 puts the slice at x
        // 7.
        if (edge == CGRectMinXEdge)
            rest.origin.x += amount;
        else
            first.origin.x += extent - amount;
    } else {
        first.size.height = amount;
        rest.size.height = extent - amount;
        if (edge == CGRectMinYEdge)
            rest.origin.y += amount;
        else
            first.origin.y += extent - amount;
    }
    // Either result pointer may be null when the caller wants just the other part.
    if (slice)
        *slice = first;
    if (remainder)
        *remainder = rest;
}
