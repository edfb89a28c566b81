/*
 * Draws images at their natural size and makes new bitmaps from them. Scaling draws the source
 * into a fresh bitmap context and takes an image from it. Copying takes one of two routes: rows
 * are copied directly when the layout allows it, and otherwise the copy is a scaling to the same
 * size. Failures come back as null, so callers test the result.
 */
#include "ui-toolkit/Drawing/HVImage.h"

#include <cmath>
#include <vector>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/UIKit/UIImage.h"

void HVDrawImageCenteredInRect(CGContextRef context, NSObject* image, CGRect rect) {
    CGImageRef bitmap = cast<CGImage>(image);
    CGFloat scale = 1;
    if (auto* uiImage = cast<UIImage>(image)) {
        bitmap = uiImage->CGImage();
        scale = uiImage->scale();
    }
    // An object of neither type leaves no bitmap and draws nothing. Writing the test as !(scale >
    // 0) also turns away a NaN scale, before the divisions below.
    if (!context || !bitmap || !(scale > 0))
        return;
    const CGFloat width = CGFloat(CGImageGetWidth(bitmap)) / scale;
    const CGFloat height = CGFloat(CGImageGetHeight(bitmap)) / scale;
    const CGRect drawn = CGRectMake(std::ceil(CGRectGetMinX(rect) + (rect.size.width - width) / 2),
                                    std::ceil(CGRectGetMinY(rect) + (rect.size.height - height) / 2), width, height);
    CGContextDrawImage(context, drawn, bitmap);
}

namespace {

// Bitmaps are limited to this many pixels a side.
constexpr CGFloat LargestBitmapSide = 32767;

// Checked before the conversion to size_t, which is undefined for NaN and for values out of range.
// The lower bound is 1 and not 0 because the fraction is dropped later: 0.5 would become a side of
// no pixels.
bool usablePixelCount(CGFloat value) {
    return std::isfinite(value) && value >= 1 && value <= LargestBitmapSide;
}

}  // namespace

Ref<CGImage> HVCreateImageScaled(CGImageRef image, CGFloat width, CGFloat height, CGInterpolationQuality quality) {
    if (!image || !usablePixelCount(width) || !usablePixelCount(height))
        return nullptr;
    const auto pixelsWide = static_cast<size_t>(width);
    const auto pixelsHigh = static_cast<size_t>(height);
    const size_t bytesPerPixel = CGImageGetBitsPerPixel(image) / 8;
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, pixelsWide, pixelsHigh, CGImageGetBitsPerComponent(image),
                                                   pixelsWide * bytesPerPixel, CGImageGetColorSpace(image),
                                                   CGImageGetBitmapInfo(image));
    // Not every image layout is one a bitmap context accepts, so a refused context is tried again
    // with 8 bits a component and 4 bytes a pixel.
    if (!context)
        context = CGBitmapContextCreate(nullptr, pixelsWide, pixelsHigh, 8, pixelsWide * 4,
                                        CGColorSpaceCreateDeviceRGB().get(), kCGImageAlphaPremultipliedFirst);
    if (!context)
        return nullptr;
    CGContextSetInterpolationQuality(context.get(), quality);
    CGContextDrawImage(context.get(), CGRectMake(0, 0, CGFloat(pixelsWide), CGFloat(pixelsHigh)), image);
    return CGBitmapContextCreateImage(context.get());
}

namespace {

// The image's rows in bytes of the copy's own.
Ref<CGImage> copyRows(CGImageRef image) {
    const size_t height = CGImageGetHeight(image), stride = CGImageGetBytesPerRow(image);
    // The source stride may include padding, and the copy packs its rows. With a stride of 24 and
    // 8 bytes needed, rows start at bytes 0 and 24 in the source and at 0 and 8 in the copy, so
    // rowBytes must also be the stride given to the new image.
    const size_t rowBytes = image->layout().minimumBytesPerRow(CGImageGetWidth(image));
    const uint8_t* rows = CGImageGetDataProvider(image)->data()->bytes();
    std::vector<uint8_t> bytes;
    bytes.reserve(rowBytes * height);
    for (size_t y = 0; y < height; ++y)
        bytes.insert(bytes.end(), rows + y * stride, rows + y * stride + rowBytes);
    auto provider = make<CGDataProvider>(make<NSData>(std::move(bytes)));
    return CGImageCreate(CGImageGetWidth(image), height, CGImageGetBitsPerComponent(image), CGImageGetBitsPerPixel(image),
                         rowBytes, CGImageGetColorSpace(image), CGImageGetBitmapInfo(image), provider.get(), nullptr,
                         CGImageGetShouldInterpolate(image), kCGRenderingIntentDefault);
}

}  // namespace

Ref<CGImage> HVCreateImageCopy(CGImageRef image) {
    if (!image)
        return nullptr;
    // Drawn at its own size without interpolation, a colour bitmap that contexts draw in as it is
    // comes out byte for byte the same: its rows are copied instead.
    if (CGImageGetColorSpace(image) && vorn_cg::drawsInPlace(image->layout(), CGImageGetBytesPerRow(image)))
        return copyRows(image);
    // This route keeps the limits of scaling: an image with a side above LargestBitmapSide answers
    // null here.
    return HVCreateImageScaled(image, CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image)),
                               kCGInterpolationNone);
}
