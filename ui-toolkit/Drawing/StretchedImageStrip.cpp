/*
 * Draws a stretchable image by copying from one cached strip. drawImageInRect tests whether the
 * rectangle fits the device's pixels, has make build a strip when the cached one does not serve,
 * and then copies the right cap and the clipped left part. A failed make leaves its inputs
 * recorded beside a null strip, so the same request later goes straight to the stretched drawing
 * without another attempt. Only one strip is held, so alternating between two images or two
 * heights rebuilds it at each change.
 */
#include "ui-toolkit/Drawing/StretchedImageStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/QuartzCore/StretchedImage.h"
#include "platform/UIKit/UIGraphics.h"

namespace {

// Strips start this wide, in points, and double when a wider rectangle comes.
constexpr CGFloat SmallestStripWidth = 512;

// The tolerance takes up rounding error, for instance in a cap computed as a fraction of the
// image's width. NaN and infinity answer false.
bool isWhole(CGFloat value) { return std::fabs(value - std::round(value)) < 1e-6; }

// Whether every pixel of each row of the bitmap between the two columns is the same.
bool columnsAlike(CGContextRef bitmap, size_t firstColumn, size_t endColumn) {
    const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(bitmap));
    const size_t rowBytes = CGBitmapContextGetBytesPerRow(bitmap), rows = CGBitmapContextGetHeight(bitmap);
    const size_t pixelBytes = CGBitmapContextGetBitsPerPixel(bitmap) / 8;
    if (!bytes || endColumn > CGBitmapContextGetWidth(bitmap))
        return false;
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* first = bytes + row * rowBytes + firstColumn * pixelBytes;
        // Comparing with the first column is enough to show that all are equal. A range of one
        // column or none passes.
        for (size_t column = firstColumn + 1; column < endColumn; ++column)
            if (std::memcmp(first, bytes + row * rowBytes + column * pixelBytes, pixelBytes) != 0)
                return false;
    }
    return true;
}

}  // namespace

// The width is left out of the comparison because a strip also serves narrower rectangles;
// drawImageInRect checks it separately. The image is compared by identity, not by its pixels.
bool StretchedImageStrip::madeFor(UIImage* image, CGFloat height, CGFloat scale, CGFloat alpha) const {
    return _image.get() == image && _height == height && _scale == scale && _alpha == alpha;
}

bool StretchedImageStrip::make(UIImage* image, CGFloat width, CGFloat height, CGFloat scale, CGFloat alpha) {
    _image = image;
    _height = height;
    _scale = scale;
    _alpha = alpha;
    _width = width;
    // The old strip goes before the checks, so that an early return leaves none that belongs to
    // other inputs.
    _strip = nullptr;
    _rightCapImage = nullptr;
    const CGRect unit = image->stretchedUnitRect();
    const CGSize size = image->size();
    _leftCap = CGRectGetMinX(unit) * size.width;
    _rightCap = (1 - CGRectGetMaxX(unit)) * size.width;
    // The strip is cut at column boundaries, so caps and sides must be whole in pixels. This
    // return comes before the context is begun and so needs no matching end.
    if (!isWhole(_leftCap * scale) || !isWhole(_rightCap * scale) || !isWhole(width * scale) || !isWhole(height * scale))
        return false;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), false, scale);
    CGContextRef bitmap = UIGraphicsGetCurrentContext();
    image->drawInRect_blendMode_alpha(CGRectMake(0, 0, width, height), kCGBlendModeNormal, alpha);
    const auto firstColumn = static_cast<size_t>(std::lround(_leftCap * scale));
    // For a width of 512, a right cap of 7 and scale 2, the middle ends before column (512 - 7) *
    // 2 = 1010.
    const auto endColumn = static_cast<size_t>(std::lround((width - _rightCap) * scale));
    if (columnsAlike(bitmap, firstColumn, endColumn)) {
        _strip = CGBitmapContextCreateImage(bitmap);
        // The crop is given in the strip's pixels, not in points, hence the factors of scale.
        _rightCapImage = CGImageCreateWithImageInRect(
            _strip.get(), CGRectMake(CGFloat(endColumn), 0, _rightCap * scale, height * scale));
    }
    UIGraphicsEndImageContext();
    return _strip != nullptr;
}

void StretchedImageStrip::drawImageInRect(CGContextRef context, UIImage* image, CGRect rect, CGFloat alpha) {
    if (!context || !image)
        return;
    const CGAffineTransform device = CGContextGetUserSpaceToDeviceSpaceTransform(context);
    const CGFloat scale = device.a;
    const CGRect onDevice = CGContextConvertRectToDeviceSpace(context, rect);
    // The vertical scale may be negative, so a flipped context qualifies, but both axes must scale
    // by the same amount.
    const bool onWholePixels = scale > 0 && device.b == 0 && device.c == 0 && std::fabs(device.d) == scale &&
                               isWhole(onDevice.origin.x) && isWhole(onDevice.origin.y) &&
                               isWhole(onDevice.size.width) && isWhole(onDevice.size.height);
    if (onWholePixels) {
        const bool known = madeFor(image, rect.size.height, scale, alpha);
        // Doubling keeps slowly growing widths from forcing a rebuild each time: 700 asked of a
        // 512 strip makes one of 1024.
        if (!known || (_strip && _width < rect.size.width))
            make(image, std::max({rect.size.width, SmallestStripWidth, known ? 2 * _width : 0}), rect.size.height, scale,
                 alpha);
    }
    // Below the sum of the caps the two pieces would overlap. At exactly that sum the strip still
    // serves, with no middle shown.
    if (!onWholePixels || !_strip || rect.size.width < _leftCap + _rightCap) {
        image->drawInRect_blendMode_alpha(rect, kCGBlendModeNormal, alpha);
        return;
    }
    // The strip holds the alpha already.
    CGContextSaveGState(context);
    // The caller's blend mode and alpha must not alter the copied pixels; restoring the state
    // brings them back.
    CGContextSetBlendMode(context, kCGBlendModeNormal);
    CGContextSetAlpha(context, 1);
    const CGFloat rightCapStart = CGRectGetMaxX(rect) - _rightCap;
    if (_rightCapImage)
        vorn_ca::drawUpright(context, CGRectMake(rightCapStart, rect.origin.y, _rightCap, rect.size.height),
                             _rightCapImage.get());
    // The cap has to be drawn before this clip, which excludes its area. The strip is then drawn
    // at full width and the clip hides the surplus: for x 3, width 100 and a right cap of 7, it
    // shows 3 to 96.
    CGContextClipToRect(context, CGRectMake(rect.origin.x, rect.origin.y, rightCapStart - rect.origin.x, rect.size.height));
    vorn_ca::drawUpright(context, CGRectMake(rect.origin.x, rect.origin.y, _width, rect.size.height), _strip.get());
    CGContextRestoreGState(context);
}
