/*
 * Recognises image files by their signature and turns an image's cairo pixels into tightly packed
 * bytes. plainPixels() first chooses a target layout of gray, RGB or RGBA, then has writePixels()
 * convert from the surface's layout to it.
 */
#include "platform/ImageIO/ImageCodec.h"

#include <cairo.h>

#include <cstring>

#include "platform/Foundation/NSString.h"

namespace vorn_imageio {

NSString* typeOfData(NSData* data) {
    static constexpr uint8_t PNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr uint8_t JPEGSignature[] = {0xFF, 0xD8, 0xFF};
    if (!data)
        return nullptr;
    // The length is compared first so that memcmp never reads past the end of short data.
    if (data->length() >= sizeof PNGSignature && std::memcmp(data->bytes(), PNGSignature, sizeof PNGSignature) == 0)
        return PNGType;
    if (data->length() >= sizeof JPEGSignature && std::memcmp(data->bytes(), JPEGSignature, sizeof JPEGSignature) == 0)
        return JPEGType;
    return nullptr;
}

PlainPixels plainPixels(CGImage* image, bool keepAlpha) {
    PlainPixels plain;
    const vorn_cg::PixelLayout& source = image->layout();
    vorn_cg::PixelLayout target;
    target.colorComponents = source.colorComponents == 1 ? 1 : 3;
    // A mask counts as having alpha even when its layout names none.
    bool alpha = keepAlpha && (source.hasAlpha() || source.isMask);
    target.alpha = alpha ? kCGImageAlphaLast : kCGImageAlphaNone;
    target.bitsPerPixel = 8 * (target.colorComponents + (alpha ? 1 : 0));
    // Only one gray component plus alpha gives 16 bits: 8 * (1 + 1).
    if (target.bitsPerPixel == 16) {
        // Gray with alpha goes out as RGBA, which every reader takes.
        target.colorComponents = 3;
        target.bitsPerPixel = 32;
    }
    plain.channels = target.bitsPerPixel / 8;
    size_t width = image->width(), height = image->height();
    plain.bytes.resize(width * height * plain.channels);
    cairo_surface_t* surface = image->surface();
    // Cairo requires a flush before the pixel memory is read directly, or pending drawing could be
    // missing from it.
    cairo_surface_flush(surface);
    // The source rows may be padded, so their stride comes from cairo; the target rows are not: 4
    // RGBA pixels take 16 bytes.
    vorn_cg::writePixels(target, reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                         static_cast<size_t>(cairo_image_surface_get_stride(surface)), plain.bytes.data(),
                         width * plain.channels, width, height);
    return plain;
}

}  // namespace vorn_imageio
