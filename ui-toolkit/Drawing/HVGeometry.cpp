/*
 * Places a size by halving the space left on an axis and rounding the origin, up when centring and
 * to the nearest point when fitting.
 */
#include "ui-toolkit/Drawing/HVGeometry.h"

#include <cmath>

CGRect HVCenteredIntegralRect(CGRect rect, CGSize size) {
    return CGRectMake(std::ceil(CGRectGetMinX(rect) + (rect.size.width - size.width) / 2),
                      std::ceil(CGRectGetMinY(rect) + (rect.size.height - size.height) / 2), size.width, size.height);
}

CGRect HVFitSizeInRect(CGRect rect, CGSize size) {
    const bool usable = std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
    if (!usable)
        return CGRectMake(CGRectGetMidX(rect), CGRectGetMidY(rect), 0, 0);
    const CGFloat sx = rect.size.width / size.width;
    const CGFloat sy = rect.size.height / size.height;
    CGRect fitted = rect;
    // The smaller scale limits the result: 3 × 2 in 100 × 100 has scales 33.3 and 50, so the width
    // stays 100 and the height is floor(66.7) = 66. Equal scales leave the rectangle as it is.
    if (sx < sy) {
        fitted.size.height = std::floor(size.height * sx);
        fitted.origin.y = std::round(CGRectGetMinY(rect) + (rect.size.height - fitted.size.height) / 2);
    } else if (sx > sy) {
        fitted.size.width = std::floor(size.width * sy);
        fitted.origin.x = std::round(CGRectGetMinX(rect) + (rect.size.width - fitted.size.width) / 2);
    }
    return fitted;
}

CGRect HVCenterOrFitSizeInRect(CGRect rect, CGSize size) {
    // A NaN side fails these comparisons and so reaches the fitting function, which answers the
    // empty rectangle.
    if (rect.size.width >= size.width && rect.size.height >= size.height)
        return HVCenteredIntegralRect(rect, size);
    return HVFitSizeInRect(rect, size);
}
