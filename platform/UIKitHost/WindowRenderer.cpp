#include "platform/UIKitHost/WindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGDataProvider.h"
#include "platform/Foundation/NSData.h"
#include "platform/UIKit/UIGraphics.h"

namespace vorn_host {

Ref<CGContext> makeWindowContext(CGSize windowSize, CGFloat scale) {
    auto width = static_cast<size_t>(std::lround(windowSize.width * scale));
    auto height = static_cast<size_t>(std::lround(windowSize.height * scale));
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4,
                                                   CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextTranslateCTM(context.get(), 0, CGFloat(height));
    CGContextScaleCTM(context.get(), scale, -scale);
    return context;
}

CGContextRef reuseWindowContext(Ref<CGContext>& kept, CGSize windowSize, CGFloat scale) {
    const auto width = static_cast<size_t>(std::lround(windowSize.width * scale));
    const auto height = static_cast<size_t>(std::lround(windowSize.height * scale));
    if (kept && CGBitmapContextGetWidth(kept.get()) == width && CGBitmapContextGetHeight(kept.get()) == height) {
        CGContextBeginPath(kept.get());
        CGContextSetTextMatrix(kept.get(), CGAffineTransformIdentity);
        return kept.get();
    }
    kept = makeWindowContext(windowSize, scale);
    return kept.get();
}

void drawWindow(HostDelegate* delegate, CGContextRef context, CGSize windowSize) {
    CGContextSaveGState(context);
    CGContextSetBlendMode(context, kCGBlendModeCopy);
    CGContextSetGrayFillColor(context, 0, 1);
    CGContextFillRect(context, CGRect{{0, 0}, windowSize});
    CGContextRestoreGState(context);
    if (!delegate)
        return;
    UIGraphicsPushContext(context);
    CGContextSaveGState(context);
    delegate->hostDrawWindow(context, windowSize);
    CGContextRestoreGState(context);
    UIGraphicsPopContext();
}

void drawWindowArea(HostDelegate* delegate, CGContextRef context, CGSize windowSize, CGRect area) {
    CGContextSaveGState(context);
    CGContextClipToRect(context, area);
    drawWindow(delegate, context, windowSize);
    CGContextRestoreGState(context);
}

CGRect damagedPixels(CGRect area, CGFloat scale, size_t width, size_t height) {
    if (CGRectIsNull(area) || CGRectIsEmpty(area))
        return CGRectZero;
    const CGRect wide = CGRectInset(area, -1, -1);
    const CGFloat x0 = std::max<CGFloat>(0, std::floor(CGRectGetMinX(wide) * scale));
    const CGFloat y0 = std::max<CGFloat>(0, std::floor(CGRectGetMinY(wide) * scale));
    const CGFloat x1 = std::min<CGFloat>(CGFloat(width), std::ceil(CGRectGetMaxX(wide) * scale));
    const CGFloat y1 = std::min<CGFloat>(CGFloat(height), std::ceil(CGRectGetMaxY(wide) * scale));
    return x1 > x0 && y1 > y0 ? CGRectMake(x0, y0, x1 - x0, y1 - y0) : CGRectZero;
}

Ref<CGImage> renderWindow(HostDelegate* delegate, CGSize windowSize, CGFloat scale) {
    Ref<CGContext> context = makeWindowContext(windowSize, scale);
    drawWindow(delegate, context.get(), windowSize);
    return CGBitmapContextCreateImage(context.get());
}

namespace {

CGRect wholeBitmap(CGContextRef context) {
    return CGRectMake(0, 0, CGFloat(CGBitmapContextGetWidth(context)), CGFloat(CGBitmapContextGetHeight(context)));
}

CGRect pixelsInPoints(CGRect pixels, CGFloat scale) {
    return CGRectMake(pixels.origin.x / scale, pixels.origin.y / scale, pixels.size.width / scale,
                      pixels.size.height / scale);
}

// The rectangle rounded out to whole pixels of a bitmap of the size, and within it.
CGRect wholePixelsWithin(CGRect rect, CGContextRef bitmap) {
    const CGRect bounds = wholeBitmap(bitmap);
    const CGFloat x0 = std::max<CGFloat>(0, std::floor(CGRectGetMinX(rect)));
    const CGFloat y0 = std::max<CGFloat>(0, std::floor(CGRectGetMinY(rect)));
    const CGFloat x1 = std::min(bounds.size.width, std::ceil(CGRectGetMaxX(rect)));
    const CGFloat y1 = std::min(bounds.size.height, std::ceil(CGRectGetMaxY(rect)));
    return x1 > x0 && y1 > y0 ? CGRectMake(x0, y0, x1 - x0, y1 - y0) : CGRectZero;
}

// How far past the drawn pixels under a shown pixel its resampling reads, in drawn pixels: the
// filter spans a few shown pixels, each the wider the more the picture shrinks. Generous, since
// a pixel read short would differ from the whole picture's.
CGFloat resamplingReach(CGFloat drawnPerShown) { return 3 * std::ceil(std::max<CGFloat>(1, drawnPerShown)) + 2; }

// The drawn bitmap's pixels within the rectangle (whole pixels, from the top left), as an image.
// Only these rows and columns are copied: a caret's blink should not copy the whole window.
Ref<CGImage> imageOfPixels(CGContextRef bitmap, CGRect pixels) {
    const auto x = static_cast<size_t>(pixels.origin.x), y = static_cast<size_t>(pixels.origin.y);
    const auto width = static_cast<size_t>(pixels.size.width), height = static_cast<size_t>(pixels.size.height);
    const size_t stride = CGBitmapContextGetBytesPerRow(bitmap);
    const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(bitmap));
    Ref<NSMutableData> copy = NSMutableData::dataWithLength(NSUIntegerFromSize(width * 4 * height));
    uint8_t* out = copy->mutableBytes();
    for (size_t row = 0; row < height; ++row)
        std::memcpy(out + row * width * 4, bytes + (y + row) * stride + x * 4, width * 4);
    return CGImageCreate(width, height, 8, 32, width * 4, CGBitmapContextGetColorSpace(bitmap),
                         CGBitmapContextGetBitmapInfo(bitmap), CGDataProviderCreateWithCFData(copy.get()).get(), nullptr,
                         true, kCGRenderingIntentDefault);
}

// Resamples the drawn picture into the shown pixels (whole ones), from the drawn pixels their
// filter reads, placed where they lie in the whole picture.
void resampleTile(CGContextRef drawn, CGContextRef shown, CGRect shownPixels, CGSize windowSize, CGFloat deviceScale,
                  CGFloat shownScale) {
    const CGFloat reach = resamplingReach(deviceScale / shownScale);
    const CGRect source = wholePixelsWithin(
        CGRectInset(pixelsInPoints(shownPixels, shownScale / deviceScale), -reach, -reach), drawn);
    Ref<CGImage> picture = imageOfPixels(drawn, source);
    const CGRect placed = pixelsInPoints(source, deviceScale);
    CGContextSaveGState(shown);
    CGContextClipToRect(shown, pixelsInPoints(shownPixels, shownScale));
    CGContextSetBlendMode(shown, kCGBlendModeCopy);
    CGContextSetInterpolationQuality(shown, kCGInterpolationHigh);
    // The context's points run down; the picture is drawn upright.
    CGContextTranslateCTM(shown, 0, windowSize.height);
    CGContextScaleCTM(shown, 1, -1);
    CGContextDrawImage(shown,
                       CGRectMake(placed.origin.x, windowSize.height - CGRectGetMaxY(placed), placed.size.width,
                                  placed.size.height),
                       picture.get());
    CGContextRestoreGState(shown);
}

// The shown picture is resampled in fixed tiles, each always from the same drawn pixels with the
// same placement: a tile made again after a change has exactly the pixels it would have in a
// whole resampling, which a piece of any other shape could not promise (the filter's phase
// follows where the piece starts, to the last bit).
constexpr CGFloat ResampledTile = 128;

// Resamples the tiles that meet the shown pixels; the pixels of those tiles.
CGRect resample(CGContextRef drawn, CGContextRef shown, CGRect shownPixels, CGSize windowSize, CGFloat deviceScale,
                CGFloat shownScale) {
    const CGRect tiles = wholePixelsWithin(
        CGRectMake(std::floor(CGRectGetMinX(shownPixels) / ResampledTile) * ResampledTile,
                   std::floor(CGRectGetMinY(shownPixels) / ResampledTile) * ResampledTile,
                   (std::ceil(CGRectGetMaxX(shownPixels) / ResampledTile) -
                    std::floor(CGRectGetMinX(shownPixels) / ResampledTile)) * ResampledTile,
                   (std::ceil(CGRectGetMaxY(shownPixels) / ResampledTile) -
                    std::floor(CGRectGetMinY(shownPixels) / ResampledTile)) * ResampledTile),
        shown);
    for (CGFloat y = CGRectGetMinY(tiles); y < CGRectGetMaxY(tiles); y += ResampledTile)
        for (CGFloat x = CGRectGetMinX(tiles); x < CGRectGetMaxX(tiles); x += ResampledTile)
            resampleTile(drawn, shown, wholePixelsWithin(CGRectMake(x, y, ResampledTile, ResampledTile), shown),
                         windowSize, deviceScale, shownScale);
    return tiles;
}

}  // namespace

CGContextRef updateWindowForDisplay(HostDelegate* delegate, WindowFrames& kept, CGSize windowSize, CGFloat deviceScale,
                                    CGFloat shownScale, CGRect area, bool whole, CGRect* changed) {
    const CGContext* lastDrawn = kept.drawn.get();
    CGContextRef drawn = reuseWindowContext(kept.drawn, windowSize, deviceScale);
    const bool keptDrawn = !whole && lastDrawn == drawn;
    const CGRect drawnPixels =
        keptDrawn ? damagedPixels(area, deviceScale, CGBitmapContextGetWidth(drawn), CGBitmapContextGetHeight(drawn))
                  : wholeBitmap(drawn);
    // drawWindow paints every pixel of the area (black first), so nothing of the last frame
    // shows through it.
    if (!CGRectIsEmpty(drawnPixels))
        drawWindowArea(delegate, drawn, windowSize, pixelsInPoints(drawnPixels, deviceScale));
    if (std::lround(windowSize.width * shownScale) == std::lround(windowSize.width * deviceScale) &&
        std::lround(windowSize.height * shownScale) == std::lround(windowSize.height * deviceScale)) {
        kept.shown = nullptr;
        *changed = drawnPixels;
        return drawn;
    }
    const CGContext* lastShown = kept.shown.get();
    CGContextRef shown = reuseWindowContext(kept.shown, windowSize, shownScale);
    const CGFloat reach = resamplingReach(deviceScale / shownScale);
    *changed = keptDrawn && lastShown == shown
                   ? CGRectIsEmpty(drawnPixels)
                         ? CGRectZero
                         : wholePixelsWithin(
                               pixelsInPoints(CGRectInset(drawnPixels, -reach, -reach), deviceScale / shownScale), shown)
                   : wholeBitmap(shown);
    if (!CGRectIsEmpty(*changed))
        *changed = resample(drawn, shown, *changed, windowSize, deviceScale, shownScale);
    return shown;
}

}  // namespace vorn_host
