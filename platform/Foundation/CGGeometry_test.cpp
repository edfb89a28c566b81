#include "platform/Foundation/CGGeometry.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSValue.h"

TEST(CGGeometry, TextFormsReadBack) {
    CGRect rect = CGRectMake(-1.5, 0.1, 1e20, 3);
    Ref<NSString> text = NSStringFromCGRect(rect);
    EXPECT_EQ(text->UTF8String(), "{{-1.5, 0.1}, {1e+20, 3}}");
    EXPECT_TRUE(CGRectEqualToRect(CGRectFromString(text), rect));
    EXPECT_TRUE(CGPointEqualToPoint(CGPointFromString(NS("{3,4}")), CGPointMake(3, 4)));
    // Missing or malformed numbers read as zero.
    EXPECT_TRUE(CGSizeEqualToSize(CGSizeFromString(NS("{7}")), CGSizeMake(7, 0)));
    EXPECT_TRUE(CGRectEqualToRect(CGRectFromString(NS("nonsense")), CGRectZero));
    EXPECT_TRUE(CGPointEqualToPoint(CGPointFromString(nullptr), CGPointZero));

    Ref<NSValue> boxed = NSValue::valueWithCGRect(rect);
    EXPECT_TRUE(CGRectEqualToRect(boxed->CGRectValue(), rect));
    EXPECT_TRUE(CGPointEqualToPoint(boxed->CGPointValue(), rect.origin));
    EXPECT_TRUE(boxed->isEqual(NSValue::valueWithCGRect(rect)));
    EXPECT_FALSE(boxed->isEqual(NSValue::valueWithCGPoint(rect.origin)));
}
