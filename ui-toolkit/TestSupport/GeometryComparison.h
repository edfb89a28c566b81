/*
 * Lets EXPECT_EQ compare points and rectangles and print their numbers on failure; the functions
 * sit in the global namespace beside the types, where gtest's lookup finds them.
 */
#pragma once
// Points and rectangles compared and printed by gtest's EXPECT_EQ, for tests only.
#include <ostream>

#include "platform/CoreGraphics/CGGeometry.h"

// Exact, without tolerance: a coordinate off by rounding counts as different.
inline bool operator==(const CGPoint& a, const CGPoint& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator==(const CGRect& a, const CGRect& b) {
    return a.origin == b.origin && a.size.width == b.size.width && a.size.height == b.size.height;
}
inline void PrintTo(const CGPoint& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const CGRect& r, std::ostream* out) {
    *out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height << ")";
}
