#include "platform/UIKitHost/WindowRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGBitmapContext.h"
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

CGContextRef drawWindowForDisplay(HostDelegate* delegate, WindowFrames& kept, CGSize windowSize, CGFloat deviceScale,
                                  CGFloat shownScale) {
    CGContextRef drawn = reuseWindowContext(kept.drawn, windowSize, deviceScale);
    drawWindow(delegate, drawn, windowSize);
    if (std::lround(windowSize.width * shownScale) == std::lround(windowSize.width * deviceScale) &&
        std::lround(windowSize.height * shownScale) == std::lround(windowSize.height * deviceScale)) {
        kept.shown = nullptr;
        return drawn;
    }
    CGContextRef shown = reuseWindowContext(kept.shown, windowSize, shownScale);
    Ref<CGImage> picture = CGBitmapContextCreateImage(drawn);
    CGContextSaveGState(shown);
    CGContextSetBlendMode(shown, kCGBlendModeCopy);
    CGContextSetInterpolationQuality(shown, kCGInterpolationHigh);
    // The context's points run down; the picture is drawn upright.
    CGContextTranslateCTM(shown, 0, windowSize.height);
    CGContextScaleCTM(shown, 1, -1);
    CGContextDrawImage(shown, CGRect{{0, 0}, windowSize}, picture.get());
    CGContextRestoreGState(shown);
    return shown;
}

}  // namespace vorn_host
