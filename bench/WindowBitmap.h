#pragma once
// A bitmap the size of a window, in the window's pixel layout, whose user space has y down from
// the top-left corner, as views draw.
#include "platform/CoreGraphics/CGBitmapContext.h"

namespace vorn_bench {

inline Ref<CGContext> windowBitmap(size_t width, size_t height) {
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextTranslateCTM(context.get(), 0, CGFloat(height));
    CGContextScaleCTM(context.get(), 1, -1);
    return context;
}

}  // namespace vorn_bench
