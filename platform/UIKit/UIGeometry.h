/*
 * Plain arithmetic on edge insets, each side measured inward, so a negative inset moves that edge
 * outward.
 */
#pragma once
// Insets from the edges of a rectangle (content, caps, titles and images of buttons).
#include "platform/Foundation/CGGeometry.h"

struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
};

inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right) {
    return {top, left, bottom, right};
}

inline bool UIEdgeInsetsEqualToEdgeInsets(UIEdgeInsets a, UIEdgeInsets b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Insets of 5 top and bottom and 10 left and right turn (0, 0, 100, 50) into (10, 5, 80, 40).
inline CGRect UIEdgeInsetsInsetRect(CGRect rect, UIEdgeInsets insets) {
    return CGRectMake(rect.origin.x + insets.left, rect.origin.y + insets.top, rect.size.width - insets.left - insets.right,
                      rect.size.height - insets.top - insets.bottom);
}
