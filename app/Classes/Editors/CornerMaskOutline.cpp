/*
 * Adds the outline of a rectangle with chosen rounded corners to a graphics context. The phone's
 * function picks between a plain, a fully rounded and a table-driven outline, while the tablet's
 * collects its corner bits one by one.
 */
#include "app/Classes/Editors/CornerMaskOutline.h"

#include "ui-toolkit/Drawing/HVRoundedRect.h"

uint8_t RoundedRectMaskByteForCornerMask(uint32_t mask) {
    switch (mask) {
    case 1: return 248;
    case 2: return 244;
    case 3: return 252;
    case 4:
    case 8:
    case 12: return 243;
    case 5: return 249;
    case 10: return 246;
    default: return 0;
    }
}

// All bits set must be tested before the table, which would answer 0 for it and so leave the
// corners square.
void AddRoundedRectForCornerMask(CGContextRef context, CGRect rect, CGFloat radius, uint32_t mask) {
    if (mask == 0) {
        CGContextAddRect(context, rect);
    } else if (mask == AllRectCorners) {
        HVAddRoundedRectToContext(context, rect, radius);
    } else if (const uint8_t corners = RoundedRectMaskByteForCornerMask(mask)) {
        HVAddRoundedRectWithCorners(context, rect, radius, corners);
    } else {
        // Mask 6, for one, is not in the table and ends here with radius 0.
        HVAddRoundedRectToContext(context, rect, 0);
    }
}

void AddRoundedRectForRectCorners(CGContextRef context, CGRect rect, CGFloat radius, uint32_t mask) {
    // The top of a view is its least y: corner 0 and 1 of the path, the bottom 3 and 2.
    uint8_t corners = HVRoundedRectAllEdges;
    if (mask & 1)
        corners |= HVRoundedRectCorner0;
    if (mask & 2)
        corners |= HVRoundedRectCorner1;
    if (mask & 4)
        corners |= HVRoundedRectCorner3;
    if (mask & 8)
        corners |= HVRoundedRectCorner2;
    HVAddRoundedRectWithCorners(context, rect, radius, corners);
}
