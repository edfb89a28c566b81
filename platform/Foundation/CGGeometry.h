#pragma once
// Points, sizes and rectangles, with the text forms in which property lists keep them:
// "{x, y}", "{w, h}" and "{{x, y}, {w, h}}".
#include "platform/Foundation/NSString.h"

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{{x, y}, {width, height}};
}
inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }
inline bool CGRectEqualToRect(CGRect a, CGRect b) {
    return CGPointEqualToPoint(a.origin, b.origin) && CGSizeEqualToSize(a.size, b.size);
}

// Each number in its shortest form that reads back the same.
Ref<NSString> NSStringFromCGPoint(CGPoint point);
Ref<NSString> NSStringFromCGSize(CGSize size);
Ref<NSString> NSStringFromCGRect(CGRect rect);
// The numbers of the text in order, whatever braces and commas stand around them; missing
// numbers are 0, so malformed text gives zeros.
CGPoint CGPointFromString(NSString* string);
CGSize CGSizeFromString(NSString* string);
CGRect CGRectFromString(NSString* string);
