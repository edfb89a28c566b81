/*
 * Cuts an image into a three by three grid and draws the grid into a rectangle of another size.
 * The cut records its boundaries as fractions of the image, and drawing turns those into edge
 * sizes through the image size it is given, so one cut serves many rectangles. Parts are stored
 * row by row, and both loops must use the same index. Each part goes through the upright drawing
 * helper.
 */
#include "platform/QuartzCore/StretchedImage.h"

#include <algorithm>
#include <cmath>

namespace vorn_ca {

void drawUpright(CGContextRef c, CGRect rect, CGImageRef image) {
    // Image drawing is upright in a y-up space.
    CGContextSaveGState(c);
    // Together with the flip this maps y to minY + maxY - y. For a rectangle from 10 to 30 that is
    // 40 - y, which swaps its top and bottom and leaves it in place.
    CGContextTranslateCTM(c, 0, CGRectGetMinY(rect) + CGRectGetMaxY(rect));
    CGContextScaleCTM(c, 1, -1);
    CGContextDrawImage(c, rect, image);
    CGContextRestoreGState(c);
}

StretchedImage cutAroundCentre(CGImageRef image, CGRect centre) {
    StretchedImage cut;
    const CGFloat minX = std::clamp<CGFloat>(CGRectGetMinX(centre), 0, 1);
    const CGFloat minY = std::clamp<CGFloat>(CGRectGetMinY(centre), 0, 1);
    // The far edge is clamped from minX upward, so boundaries never run backwards. A centre from
    // 0.25 to 1.5 gives 0, 0.25, 1, 1 and an empty right column.
    cut.unitX = {0, minX, std::clamp<CGFloat>(CGRectGetMaxX(centre), minX, 1), 1};
    cut.unitY = {0, minY, std::clamp<CGFloat>(CGRectGetMaxY(centre), minY, 1), 1};
    const auto pixelsWide = static_cast<CGFloat>(CGImageGetWidth(image));
    const auto pixelsHigh = static_cast<CGFloat>(CGImageGetHeight(image));
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column) {
            const CGRect source =
                CGRectMake(std::round(cut.unitX[column] * pixelsWide), std::round(cut.unitY[row] * pixelsHigh),
                           std::round((cut.unitX[column + 1] - cut.unitX[column]) * pixelsWide),
                           std::round((cut.unitY[row + 1] - cut.unitY[row]) * pixelsHigh));
            // A part that rounds to no pixels stays null, and drawStretched passes over it.
            if (source.size.width > 0 && source.size.height > 0)
                cut.parts[row * 3 + column] = CGImageCreateWithImageInRect(image, source);
        }
    return cut;
}

void drawStretched(CGContextRef c, CGRect rect, const StretchedImage& image, CGSize imageSize) {
    CGFloat left = image.unitX[1] * imageSize.width, right = (1 - image.unitX[2]) * imageSize.width;
    CGFloat top = image.unitY[1] * imageSize.height, bottom = (1 - image.unitY[2]) * imageSize.height;
    // Edges wider than the place they are drawn in shrink together to fill it.
    if (left + right > rect.size.width && left + right > 0) {
        // Edges of 30 and 10 in a width of 20 get a share of 0.5 and become 15 and 5. The centre
        // column is then 0 wide and is not drawn.
        const CGFloat share = rect.size.width / (left + right);
        left *= share;
        right *= share;
    }
    if (top + bottom > rect.size.height && top + bottom > 0) {
        const CGFloat share = rect.size.height / (top + bottom);
        top *= share;
        bottom *= share;
    }
    // The outer boundaries are the rectangle's own edges, so the middle column takes whatever
    // width the side columns leave.
    const CGFloat dstX[] = {rect.origin.x, rect.origin.x + left, CGRectGetMaxX(rect) - right, CGRectGetMaxX(rect)};
    const CGFloat dstY[] = {rect.origin.y, rect.origin.y + top, CGRectGetMaxY(rect) - bottom, CGRectGetMaxY(rect)};
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column) {
            CGImage* part = image.parts[row * 3 + column].get();
            const CGRect destination =
                CGRectMake(dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]);
            if (part && destination.size.width > 0 && destination.size.height > 0)
                drawUpright(c, destination, part);
        }
}

}  // namespace vorn_ca
