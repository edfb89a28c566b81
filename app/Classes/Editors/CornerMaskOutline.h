#pragma once
// Outlines of the editors' row buttons, whose corners are rounded by a corner mask in the
// platform's rectangle-corner bits (1 top left, 2 top right, 4 bottom left, 8 bottom right; all
// bits set rounds every corner).
#include <cstdint>

#include "platform/CoreGraphics/CGContext.h"

inline constexpr uint32_t AllRectCorners = 0xFFFFFFFF;

// The phone's outline: mask 0 a plain rectangle, all bits every corner rounded, the masks 1, 2,
// 3, 4, 8, 12, 5 and 10 only their corners (named in the drawing's coordinates, the greatest y
// being the bottom of a flipped view), and any other mask square corners.
void AddRoundedRectForCornerMask(CGContextRef context, CGRect rect, CGFloat radius, uint32_t mask);
// The byte of corner and edge bits the rounded-rectangle path takes for a phone mask of the
// table above, or 0 for a mask outside it.
uint8_t RoundedRectMaskByteForCornerMask(uint32_t mask);
// The tablet's outline: exactly the corners of the mask rounded, in view coordinates (y down).
void AddRoundedRectForRectCorners(CGContextRef context, CGRect rect, CGFloat radius, uint32_t mask);
