/*
 * Creates drawing contexts over bitmap memory and keeps that memory in step with what Cairo drew.
 * Creation turns the caller's parameters into a pixel layout, refuses those it cannot draw, and
 * wraps the bytes in a Cairo surface directly or loads them into a separate ARGB surface. In the
 * second case flush() converts the drawn pixels back, so reading the bytes or making an image
 * flushes first. The accessors taking a general context answer zero or null when it is not a
 * bitmap context.
 */
#include "platform/CoreGraphics/CGBitmapContext.h"

#include <cairo.h>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGBitmapContext, CGContext)

namespace {

constexpr size_t MaximumSide = 32767;

// The Cairo format that holds the layout's bytes as they are, if any.
bool nativeFormat(const vorn_cg::PixelLayout& layout, size_t bytesPerRow, cairo_format_t* format) {
    // The format is written only when the answer is true; callers must not read it otherwise.
    if (!vorn_cg::drawsInPlace(layout, bytesPerRow))
        return false;
    if (layout.colorComponents == 0)
        *format = CAIRO_FORMAT_A8;
    else
        *format = layout.alpha == kCGImageAlphaPremultipliedFirst ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    return true;
}

// Null both for a null context and for one of another class, which the functions below rely on.
CGBitmapContext* bitmap(CGContextRef c) { return dynamic_cast<CGBitmapContext*>(c); }

}  // namespace

// The base class gets a flip from y-up device space to rows that run down: y goes to height - y,
// so in a context 100 high y = 0 lands on the bottom edge, 100, and y = 100 on the top edge, 0.
CGBitmapContext::CGBitmapContext(cairo_surface_t* surface, void* data, size_t width, size_t height,
                                 size_t bytesPerRow, const vorn_cg::PixelLayout& layout, CGColorSpace* space,
                                 std::vector<uint8_t> ownBytes, bool drawsInPlace)
    : CGContext(surface, CGSize{CGFloat(width), CGFloat(height)},
                CGAffineTransformMake(1, 0, 0, -1, 0, CGFloat(height))),
      _data(data),
      _width(width),
      _height(height),
      _bytesPerRow(bytesPerRow),
      _layout(layout),
      _space(space),
      _ownBytes(std::move(ownBytes)),
      _drawsInPlace(drawsInPlace) {
    // When the context owns its bytes, the pointer must refer to the member vector, whose lifetime
    // is the context's.
    if (_ownBytes.size())
        _data = _ownBytes.data();
}

// Copies back the last drawing while the surface and the owned bytes still exist; the base
// destructor releases the surface afterwards. A caller's bytes must therefore outlive the context.
CGBitmapContext::~CGBitmapContext() { flush(); }

void CGBitmapContext::flush() {
    CGContext::flush();
    // In-place drawing is already in the bytes. For the rest, the conversion is skipped when
    // nothing was drawn, which also leaves alone whatever the caller wrote there meanwhile.
    if (_drawsInPlace || !takeDrawnMark())
        return;
    // This is the context's original surface even while a transparency layer is open, so an
    // unfinished layer's drawing is not copied yet.
    cairo_surface_t* surface = cairo_get_target(cairo());
    vorn_cg::writePixels(_layout, reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                         static_cast<size_t>(cairo_image_surface_get_stride(surface)), static_cast<uint8_t*>(_data),
                         _bytesPerRow, _width, _height);
}

Ref<CGContext> CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                     size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo) {
    vorn_cg::PixelLayout layout;
    layout.bitsPerComponent = bitsPerComponent;
    layout.alpha = static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask);
    layout.byteOrder = bitmapInfo & kCGBitmapByteOrderMask;
    if (!space) {
        layout.colorComponents = 0;
    } else if (space->model() == kCGColorSpaceModelRGB) {
        layout.colorComponents = 3;
    } else if (space->model() == kCGColorSpaceModelMonochrome) {
        layout.colorComponents = 1;
    } else {
        return nullptr;
    }
    // The skipped-alpha layouts count too, since their unused byte still takes up room: RGB at 8
    // bits gives 8 * (3 + 1) = 32 bits per pixel, and alpha alone gives 8 * (0 + 1) = 8.
    bool hasAlphaBytes = layout.alpha != kCGImageAlphaNone;
    layout.bitsPerPixel = bitsPerComponent * (layout.colorComponents + (hasAlphaBytes ? 1 : 0));
    if (layout.colorComponents == 3 && layout.bitsPerPixel == 24)
        return nullptr;  // RGB bytes without a fourth are an image layout, not a drawing one.
    if (!layout.isValid() || (bitmapInfo & kCGBitmapFloatComponents) || width == 0 || height == 0 ||
        width > MaximumSide || height > MaximumSide)
        return nullptr;
    size_t minimumRow = layout.minimumBytesPerRow(width);
    // Rounds the row up to a multiple of 4 bytes, so a least row of 5 becomes (5 + 3) / 4 * 4 = 8.
    // With caller's memory a zero is not replaced and fails the next check.
    if (bytesPerRow == 0 && !data)
        bytesPerRow = (minimumRow + 3) / 4 * 4;
    if (bytesPerRow < minimumRow)
        return nullptr;

    std::vector<uint8_t> ownBytes;
    if (!data)
        ownBytes.assign(bytesPerRow * height, 0);
    uint8_t* bytes = data ? static_cast<uint8_t*>(data) : ownBytes.data();
    cairo_format_t format;
    bool inPlace = nativeFormat(layout, bytesPerRow, &format);
    cairo_surface_t* surface;
    if (inPlace) {
        // Cairo neither copies nor frees these bytes. Moving the vector into the context further
        // down keeps its buffer, so the surface's pointer stays good.
        surface = cairo_image_surface_create_for_data(bytes, format, int(width), int(height), int(bytesPerRow));
    } else {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
        // Cairo wants a flush before its pixels are touched directly and a dirty mark afterwards.
        // Loading the existing bytes lets new drawing go over what the caller's bitmap already
        // shows.
        cairo_surface_flush(surface);
        vorn_cg::readPixels(layout, bytes, bytesPerRow, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
                            size_t(cairo_image_surface_get_stride(surface)), width, height);
        cairo_surface_mark_dirty(surface);
    }
    auto context = make<CGBitmapContext>(surface, bytes, width, height, bytesPerRow, layout, space,
                                         std::move(ownBytes), inPlace);
    // The context took its own reference to the surface, so the one from creation is given up
    // here.
    cairo_surface_destroy(surface);
    return context;
}

void* CGBitmapContextGetData(CGContextRef c) {
    CGBitmapContext* context = bitmap(c);
    if (!context)
        return nullptr;
    context->flush();
    return context->data();
}

size_t CGBitmapContextGetWidth(CGContextRef c) { return bitmap(c) ? bitmap(c)->width() : 0; }
size_t CGBitmapContextGetHeight(CGContextRef c) { return bitmap(c) ? bitmap(c)->height() : 0; }
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c) {
    return bitmap(c) ? bitmap(c)->layout().bitsPerComponent : 0;
}
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c) { return bitmap(c) ? bitmap(c)->layout().bitsPerPixel : 0; }
size_t CGBitmapContextGetBytesPerRow(CGContextRef c) { return bitmap(c) ? bitmap(c)->bytesPerRow() : 0; }
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c) { return bitmap(c) ? bitmap(c)->colorSpace() : nullptr; }
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c) {
    return bitmap(c) ? bitmap(c)->layout().alpha : kCGImageAlphaNone;
}
// Puts the two kept parts of the creation flags together again; float components never appear, as
// creation refuses them.
uint32_t CGBitmapContextGetBitmapInfo(CGContextRef c) {
    return bitmap(c) ? bitmap(c)->layout().alpha | bitmap(c)->layout().byteOrder : 0;
}

Ref<CGImage> CGBitmapContextCreateImage(CGContextRef c) {
    CGBitmapContext* context = bitmap(c);
    if (!context)
        return nullptr;
    context->flush();
    auto* bytes = static_cast<const uint8_t*>(context->data());
    // The bytes are copied here, after the flush, so the image has its own pixels.
    auto data = NSData::dataWithBytes_length(bytes, NSUIntegerFromSize(context->bytesPerRow() * context->height()));
    return make<CGImage>(context->width(), context->height(), context->bytesPerRow(), context->layout(),
                         context->colorSpace(), make<CGDataProvider>(data), true);
}
