#include "ui-toolkit/Drawing/HVImage.h"

#include <cmath>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/UIKit/UIImage.h"

void HVDrawImageCenteredInRect(CGContextRef context, NSObject* image, CGRect rect) {
    CGImageRef bitmap = cast<CGImage>(image);
    CGFloat scale = 1;
    if (auto* uiImage = cast<UIImage>(image)) {
        bitmap = uiImage->CGImage();
        scale = uiImage->scale();
    }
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
    if (!context)
        context = CGBitmapContextCreate(nullptr, pixelsWide, pixelsHigh, 8, pixelsWide * 4,
                                        CGColorSpaceCreateDeviceRGB().get(), kCGImageAlphaPremultipliedFirst);
    if (!context)
        return nullptr;
    CGContextSetInterpolationQuality(context.get(), quality);
    CGContextDrawImage(context.get(), CGRectMake(0, 0, CGFloat(pixelsWide), CGFloat(pixelsHigh)), image);
    return CGBitmapContextCreateImage(context.get());
}

Ref<CGImage> HVCreateImageCopy(CGImageRef image) {
    if (!image)
        return nullptr;
    return HVCreateImageScaled(image, CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image)),
                               kCGInterpolationNone);
}
