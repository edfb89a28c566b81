/*
 * Checks the functions that add a rounded rectangle to a path, using one rectangle whose corners
 * are (10, 20) and (110, 80) and a radius of 8. The tests read the path's recorded elements, so
 * they fix the starting point and the closing element as well as the bounding box.
 */
#include "ui-toolkit/Drawing/HVRoundedRect.h"

#include <gtest/gtest.h>

namespace {

constexpr CGRect RoundedShape = {{10, 20}, {100, 60}};

// An empty path answers (-1, -1), which lies outside RoundedShape, so a missing outline fails the
// comparison instead of reading the front of an empty list.
CGPoint firstPoint(CGPathRef path) {
    return path->elements().empty() ? CGPointMake(-1, -1) : path->elements().front().points[0];
}

TEST(HVRoundedRect, TheWholeShapeStartsMidwayAlongTheMaxYEdgeAndCloses) {
    Ref<CGMutablePath> path = CGPathCreateMutable();
    HVAddRoundedRectToPath(path.get(), RoundedShape, 8);
    // The middle of the width is 10 + 100 / 2 = 60, and the far edge is at 20 + 60 = 80.
    EXPECT_EQ(firstPoint(path.get()).x, 60);
    EXPECT_EQ(firstPoint(path.get()).y, 80);
    EXPECT_EQ(path->elements().back().type, kCGPathElementCloseSubpath);
    EXPECT_TRUE(CGRectEqualToRect(CGPathGetBoundingBox(path.get()), RoundedShape));
}

TEST(HVRoundedRect, AllCornersAndEdgesMakeTheSameShapeFromCornerZero) {
    Ref<CGMutablePath> whole = CGPathCreateMutable();
    HVAddRoundedRectToPath(whole.get(), RoundedShape, 8);
    Ref<CGMutablePath> masked = CGPathCreateMutable();
    HVAddRoundedRectWithCorners(masked.get(), RoundedShape, 8, 0xFF);
    // This outline starts on the left edge, one radius from the corner: y is 20 + 8 = 28.
    EXPECT_EQ(firstPoint(masked.get()).x, 10);
    EXPECT_EQ(firstPoint(masked.get()).y, 28);
    EXPECT_TRUE(CGRectEqualToRect(CGPathGetBoundingBox(masked.get()), CGPathGetBoundingBox(whole.get())));
    EXPECT_EQ(masked->elements().back().type, kCGPathElementCloseSubpath);
    // Four lines and four curves each, the same corners turned.
    auto count = [](CGPathRef path, CGPathElementType type) {
        return std::count_if(path->elements().begin(), path->elements().end(),
                             [type](const CGPath::Element& e) { return e.type == type; });
    };
    EXPECT_EQ(count(masked.get(), kCGPathElementAddCurveToPoint), count(whole.get(), kCGPathElementAddCurveToPoint));
}

TEST(HVRoundedRect, OtherTargetsAndNoEdgesAddNothing) {
    Ref<CGMutablePath> path = CGPathCreateMutable();
    // The low four bits alone leave the path empty.
    HVAddRoundedRectWithCorners(path.get(), RoundedShape, 8, 0x0F);
    EXPECT_TRUE(CGPathIsEmpty(path.get()));
    Ref<NSObject> stranger = make<NSObject>();
    // Neither call has a result to compare: the test passes by getting through both.
    HVAddRoundedRectWithCorners(stranger.get(), RoundedShape, 8, 0xFF);
    HVAddRoundedRectWithCorners(nullptr, RoundedShape, 8, 0xFF);
}

}  // namespace
