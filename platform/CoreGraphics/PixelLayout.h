#pragma once
// Moves pixels between the layouts a bitmap may declare and the drawing library's own: 32-bit
// words of premultiplied alpha, red, green and blue in the machine's byte order, or bytes of
// alpha alone. Components are 8 bits (1 bit for masks); other depths are refused.
#include <cstddef>
#include <cstdint>

#include "platform/CoreGraphics/CGBitmapInfo.h"
#include "platform/CoreGraphics/CGColorSpace.h"

namespace vorn_cg {

struct PixelLayout {
    size_t bitsPerComponent = 8;
    size_t bitsPerPixel = 32;
    // Colour components per pixel: 0 (alpha only or a mask), 1 (gray) or 3 (RGB).
    size_t colorComponents = 3;
    CGImageAlphaInfo alpha = kCGImageAlphaPremultipliedFirst;
    uint32_t byteOrder = kCGBitmapByteOrderDefault;
    // A mask's samples say where not to paint: 0 paints, full scale masks out.
    bool isMask = false;

    // False for depths, orders and combinations that are not handled.
    bool isValid() const;
    bool hasAlpha() const;
    size_t minimumBytesPerRow(size_t width) const;
};

// Whether the drawing library keeps rows of the layout as they are: premultiplied ARGB or RGB
// words in the machine's order, or bytes of alpha alone, in rows of whole words. A bitmap context
// of such a layout draws in place, and an image of it drawn at its own size comes out unchanged.
bool drawsInPlace(const PixelLayout& layout, size_t bytesPerRow);

// Reads rows of the layout into premultiplied native-order 32-bit words (a mask: black with the
// mask's coverage as alpha).
void readPixels(const PixelLayout& layout, const uint8_t* source, size_t sourceStride, uint32_t* target,
                size_t targetStride, size_t width, size_t height);
// Writes premultiplied native-order words into the layout. Gray is the luminance of the colour.
void writePixels(const PixelLayout& layout, const uint32_t* source, size_t sourceStride, uint8_t* target,
                 size_t targetStride, size_t width, size_t height);

}  // namespace vorn_cg
