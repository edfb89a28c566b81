#pragma once
// A bitmap context of premultiplied RGBA bytes for tests, read by pixel with rows counted from
// the top.
#include <array>
#include <cstdint>

#include "platform/CoreGraphics/CGBitmapContext.h"

namespace vorn_test {

struct RGBA {
    int r, g, b, a;
};

class RGBABitmap {
public:
    RGBABitmap(size_t width, size_t height)
        : _width(width),
          _context(CGBitmapContextCreate(nullptr, width, height, 8, width * 4, CGColorSpaceCreateDeviceRGB().get(),
                                         kCGImageAlphaPremultipliedLast)) {}

    CGContextRef context() const { return _context.get(); }
    RGBA at(size_t x, size_t yFromTop) const {
        auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(_context.get())) + (yFromTop * _width + x) * 4;
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }

private:
    size_t _width;
    Ref<CGContext> _context;
};

}  // namespace vorn_test
