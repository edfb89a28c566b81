// Image files from outside: decoding any bytes ends in an image or none, never out of bounds, and
// an image that decodes draws.
#include <cstddef>
#include <cstdint>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/ImageIO/CGImageSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Ref<NSData> data = NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(size));
    Ref<CGImageSource> source = CGImageSourceCreateWithData(data.get(), nullptr);
    Ref<CGImage> image = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
    if (image && CGImageGetWidth(image.get()) * CGImageGetHeight(image.get()) <= 1 << 16) {
        Ref<CGContext> context = CGBitmapContextCreate(nullptr, 8, 8, 8, 0, CGColorSpaceCreateDeviceRGB().get(),
                                                       kCGImageAlphaPremultipliedLast);
        CGContextDrawImage(context.get(), CGRectMake(0, 0, 8, 8), image.get());
    }
    return 0;
}
