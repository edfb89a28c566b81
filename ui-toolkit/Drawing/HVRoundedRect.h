#pragma once
// Rounded-rectangle paths. The whole-shape functions add one closed subpath that starts in the
// middle of the max-y edge; the per-corner function draws only the edges its mask chooses, as
// open subpaths unless all four are drawn, and rounds only the corners the mask chooses.
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGPath.h"

// Corners are numbered 0 (min-x, min-y), 1 (max-x, min-y), 2 (max-x, max-y), 3 (min-x, max-y);
// edge k runs from corner k to corner k + 1.
enum HVRoundedRectMask : uint8_t {
    HVRoundedRectCorner0 = 0x01,
    HVRoundedRectCorner1 = 0x02,
    HVRoundedRectCorner2 = 0x04,
    HVRoundedRectCorner3 = 0x08,
    HVRoundedRectEdge3To0 = 0x10,  // the min-x edge
    HVRoundedRectEdge0To1 = 0x20,  // the min-y edge
    HVRoundedRectEdge1To2 = 0x40,  // the max-x edge
    HVRoundedRectEdge2To3 = 0x80,  // the max-y edge
    HVRoundedRectAllEdges = 0xF0,
};

void HVAddRoundedRectToContext(CGContextRef context, CGRect rect, CGFloat radius);
void HVAddRoundedRectToPath(CGMutablePathRef path, CGRect rect, CGFloat radius);
// The target is a CGMutablePath or a CGContext; anything else is ignored.
void HVAddRoundedRectWithCorners(NSObject* pathOrContext, CGRect rect, CGFloat radius, uint8_t mask);
