/*
 * Builds, combines and applies 2D affine maps by value, keeping no state between calls.
 * Translating, scaling and rotating each make a plain transform for the action and pass it to the
 * concatenation as the first operand, which is what makes the action come before the existing
 * transform. Points and sizes go straight through the matrix entries, a rectangle by way of its
 * four corners.
 */
#include "platform/CoreGraphics/CGAffineTransform.h"

#include <algorithm>
#include <cmath>

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    return CGAffineTransform{a, b, c, d, tx, ty};
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }

// A quarter turn gives about (0, 1, -1, 0), which takes the point (1, 0) to (0, 1).
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    CGFloat cosine = std::cos(angle), sine = std::sin(angle);
    return {cosine, sine, -sine, cosine, 0, 0};
}

// A matrix product with points as row vectors, so the order matters: moving by (10, 0) and then
// scaling by 2 gives tx = 10 * 2 = 20, while scaling first leaves tx = 10.
CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    CGFloat determinant = t.a * t.d - t.b * t.c;
    // Every entry of the inverse is divided by the determinant, so a zero or non-finite one has no
    // usable result.
    if (determinant == 0 || !std::isfinite(determinant))
        return t;
    // For scales 2 and 4 with translation (10, 20) the determinant is 8, and the inverse has
    // scales 0.5 and 0.25 with translation (-5, -5).
    return {t.d / determinant,
            -t.b / determinant,
            -t.c / determinant,
            t.a / determinant,
            (t.c * t.ty - t.d * t.tx) / determinant,
            (t.b * t.tx - t.a * t.ty) / determinant};
}

// Compares exactly, with no tolerance, so a rotation undone by its opposite may still differ from
// the identity by rounding.
bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

bool CGAffineTransformIsIdentity(CGAffineTransform t) {
    return CGAffineTransformEqualToTransform(t, CGAffineTransformIdentity);
}

CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t) {
    return {t.a * point.x + t.c * point.y + t.tx, t.b * point.x + t.d * point.y + t.ty};
}

CGSize CGSizeApplyAffineTransform(CGSize size, CGAffineTransform t) {
    return {t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height};
}

CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t) {
    // The null rectangle stands for no rectangle at all, so it must be caught before its corners
    // are taken as ordinary points.
    if (CGRectIsNull(rect))
        return CGRectNull;
    rect = CGRectStandardize(rect);
    CGPoint corners[4] = {
        CGPointApplyAffineTransform(rect.origin, t),
        CGPointApplyAffineTransform({rect.origin.x + rect.size.width, rect.origin.y}, t),
        CGPointApplyAffineTransform({rect.origin.x, rect.origin.y + rect.size.height}, t),
        CGPointApplyAffineTransform({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, t),
    };
    // Turning a 10 by 20 rectangle at the origin by 90 degrees puts its corners at x from -20 to 0
    // and y from 0 to 10, so the result is (-20, 0, 20, 10). At other angles the box is larger
    // than the turned shape.
    CGFloat minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CGPoint& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
