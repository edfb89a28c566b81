/*
 * Checks the rectangle functions and the affine transforms on small values that can be worked out
 * by hand. The rectangle test centres on flipped, null and merely touching rectangles; the
 * transform test pins down the order in which combined transforms act. Whole-number results are
 * compared exactly, those that pass through a rotation or an inverse within 1e-12.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/CoreGraphics/CGAffineTransform.h"

namespace {

TEST(CGGeometry, RectangleArithmeticReadsNegativeSizesStandardized) {
    // Covers x 6 to 10 and y 4 to 10, which the next expectations rely on.
    CGRect flipped = CGRectMake(10, 10, -4, -6);
    EXPECT_EQ(CGRectGetMinX(flipped), 6);
    EXPECT_EQ(CGRectGetMaxY(flipped), 10);
    EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(flipped, CGRectMake(0, 0, 1, 1)), CGRectMake(0, 0, 10, 10)));
    // The shared part runs from 6 to 8 across and from 4 to 8 down, hence 2 by 4.
    EXPECT_TRUE(CGRectEqualToRect(CGRectIntersection(flipped, CGRectMake(0, 0, 8, 8)), CGRectMake(6, 4, 2, 4)));
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(CGRectMake(0, 0, 1, 1), CGRectMake(2, 2, 1, 1))));
    EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(CGRectNull, flipped), CGRectStandardize(flipped)));
    EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 4, 4), 3, 0)));
    EXPECT_TRUE(CGRectEqualToRect(CGRectIntegral(CGRectMake(0.5, -0.5, 1, 1)), CGRectMake(0, -1, 2, 2)));
    EXPECT_TRUE(CGRectContainsPoint(CGRectMake(0, 0, 2, 2), CGPointMake(0, 0)));
    EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 2, 2), CGPointMake(2, 1)));
    EXPECT_FALSE(CGRectIntersectsRect(CGRectMake(0, 0, 2, 2), CGRectMake(2, 0, 2, 2)));

    CGRect slice, rest;
    CGRectDivide(CGRectMake(0, 0, 10, 4), &slice, &rest, 3, CGRectMaxXEdge);
    EXPECT_TRUE(CGRectEqualToRect(slice, CGRectMake(7, 0, 3, 4)));
    EXPECT_TRUE(CGRectEqualToRect(rest, CGRectMake(0, 0, 7, 4)));
    // Asking for 30 of a height of 4 is held to 4, so the remainder is a strip of no height at y
    // 4.
    CGRectDivide(CGRectMake(0, 0, 10, 4), &slice, &rest, 30, CGRectMinYEdge);
    EXPECT_TRUE(CGRectEqualToRect(slice, CGRectMake(0, 0, 10, 4)));
    EXPECT_TRUE(CGRectEqualToRect(rest, CGRectMake(0, 4, 10, 0)));
}

TEST(CGAffineTransform, NamedActionsApplyBeforeTheTransformTheyModify) {
    // The translation acts first: (1, 1) goes to (2, 2) and is then scaled to (4, 6). The other
    // order would give (3, 4).
    CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 3), 1, 1);
    CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 1), t);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 6);

    CGAffineTransform r = CGAffineTransformMakeRotation(std::numbers::pi / 2);
    // A quarter turn sends (1, 0) to (0, 1), but pi / 2 is not exact in floating point, so the
    // check allows a tolerance.
    p = CGPointApplyAffineTransform(CGPointMake(1, 0), r);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);

    // t1 then t2.
    CGAffineTransform both = CGAffineTransformConcat(CGAffineTransformMakeTranslation(1, 0), CGAffineTransformMakeScale(10, 1));
    EXPECT_EQ(CGPointApplyAffineTransform(CGPointZero, both).x, 10);

    // The determinant is 2 * 3 - 1 * -1 = 7, so an inverse exists.
    CGAffineTransform any = CGAffineTransformMake(2, 1, -1, 3, 5, -7);
    CGAffineTransform back = CGAffineTransformConcat(any, CGAffineTransformInvert(any));
    EXPECT_NEAR(back.a, 1, 1e-12);
    EXPECT_NEAR(back.b, 0, 1e-12);
    EXPECT_NEAR(back.tx, 0, 1e-12);
    EXPECT_NEAR(back.ty, 0, 1e-12);
    // A zero scale has determinant 0 and no inverse; the input is expected back unchanged.
    CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
    EXPECT_TRUE(CGAffineTransformEqualToTransform(CGAffineTransformInvert(singular), singular));

    // The turn maps (x, y) to (-y, x), so the bounding box spans -1 to 0 across and 0 to 2 down.
    CGRect turned = CGRectApplyAffineTransform(CGRectMake(0, 0, 2, 1), r);
    EXPECT_NEAR(turned.origin.x, -1, 1e-12);
    EXPECT_NEAR(turned.size.width, 1, 1e-12);
    EXPECT_NEAR(turned.size.height, 2, 1e-12);
    // A size has no position, so a translation must leave it alone.
    CGSize moved = CGSizeApplyAffineTransform(CGSizeMake(1, 1), CGAffineTransformMakeTranslation(5, 5));
    EXPECT_EQ(moved.width, 1);
}

}  // namespace
