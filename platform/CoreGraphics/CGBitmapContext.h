#pragma once
// A context that draws into memory laid out as a bitmap image: the caller's bytes, or bytes of
// its own when given none. Layouts Cairo draws in directly (premultiplied ARGB or RGB words in
// the machine's order, 8-bit alpha) are drawn in place; any other 8-bit layout (RGBA, gray,
// unpremultiplied) is drawn in premultiplied ARGB beside it and copied into the bytes whenever
// they are asked for, the context flushes or it goes away.
#include "platform/CoreGraphics/CGContext.h"

class CGBitmapContext : public CGContext {
    VORN_DECLARE_CLASS(CGBitmapContext)
public:
    CGBitmapContext(cairo_surface_t* surface, void* data, size_t width, size_t height, size_t bytesPerRow,
                    const vorn_cg::PixelLayout& layout, CGColorSpace* space, std::vector<uint8_t> ownBytes,
                    bool drawsInPlace);
    ~CGBitmapContext() override;

    void* data() const { return _data; }
    size_t width() const { return _width; }
    size_t height() const { return _height; }
    size_t bytesPerRow() const { return _bytesPerRow; }
    const vorn_cg::PixelLayout& layout() const { return _layout; }
    CGColorSpace* colorSpace() const { return _space.get(); }
    void flush() override;

private:
    void* _data;
    size_t _width;
    size_t _height;
    size_t _bytesPerRow;
    vorn_cg::PixelLayout _layout;
    Ref<CGColorSpace> _space;
    std::vector<uint8_t> _ownBytes;
    bool _drawsInPlace;
};

// Null for a layout that is not handled, a size over 32767 pixels or too few bytes per row.
// With data null the context keeps its own zeroed bytes; bytesPerRow 0 then picks the least.
// space null with kCGImageAlphaOnly makes an alpha-only context.
Ref<CGContext> CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                     size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
// The bytes, brought up to date; null for a context that is not a bitmap context.
void* CGBitmapContextGetData(CGContextRef c);
size_t CGBitmapContextGetWidth(CGContextRef c);
size_t CGBitmapContextGetHeight(CGContextRef c);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c);
size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c);
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c);
uint32_t CGBitmapContextGetBitmapInfo(CGContextRef c);
// An image of what the context holds now, in the context's layout; later drawing leaves it.
Ref<CGImage> CGBitmapContextCreateImage(CGContextRef c);
