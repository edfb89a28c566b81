/*
 * Converts between PNG bytes and images with libpng's simplified interface, which reports failure
 * by return value, so no jump points are needed. Decoding reads the header, picks one of three
 * 8-bit layouts, checks the size and only then allocates and reads pixels. Encoding takes plain
 * pixels of one, three or four channels and writes them to memory in two passes.
 */
#include <png.h>

#include "platform/ImageIO/ImageCodec.h"

namespace vorn_imageio {

namespace {

constexpr png_uint_32 MaximumPNGSide = 32767;
constexpr size_t MaximumPNGBytes = size_t(256) << 20;

}  // namespace

Ref<CGImage> decodePNG(NSData* data) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!data || !png_image_begin_read_from_memory(&image, data->bytes(), data->length()))
        return nullptr;
    // The flags describe the file as stored. Gray without alpha becomes one channel, colour
    // without alpha three, and anything with alpha four, so gray with alpha is widened to RGBA.
    bool gray = !(image.format & PNG_FORMAT_FLAG_COLOR), alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    image.format = gray && !alpha ? PNG_FORMAT_GRAY : alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    size_t channels = PNG_IMAGE_PIXEL_CHANNELS(image.format);
    if (image.width == 0 || image.height == 0 || image.width > MaximumPNGSide || image.height > MaximumPNGSide ||
        size_t(image.width) * image.height * channels > MaximumPNGBytes) {
        // The begun read holds library memory until it is finished or freed, so leaving early must
        // free it.
        png_image_free(&image);
        return nullptr;
    }
    size_t stride = image.width * channels;
    std::vector<uint8_t> pixels(stride * image.height);
    // A positive stride stores rows from the top down. No background colour is passed because
    // alpha is kept whenever the file has it.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), static_cast<png_int_32>(stride), nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    Ref<CGColorSpace> space = channels == 1 ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    // Four-channel pixels carry colour that is not multiplied by alpha, hence the plain last-alpha
    // kind.
    uint32_t info = channels == 4 ? kCGImageAlphaLast : kCGImageAlphaNone;
    auto provider = make<CGDataProvider>(make<NSData>(std::move(pixels)));
    return CGImageCreate(image.width, image.height, 8, 8 * channels, stride, space.get(), info, provider.get(), nullptr,
                         true, kCGRenderingIntentDefault);
}

Ref<NSData> encodePNG(CGImage* image) {
    if (!image)
        return nullptr;
    PlainPixels plain = plainPixels(image, true);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image->width());
    png.height = static_cast<png_uint_32>(image->height());
    png.format = plain.channels == 1 ? PNG_FORMAT_GRAY : plain.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    auto stride = static_cast<png_int_32>(image->width() * plain.channels);
    png_alloc_size_t size = 0;
    // With no memory given, this call only works out the size needed; the second call writes into
    // a buffer of that size.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, plain.bytes.data(), stride, nullptr))
        return nullptr;
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, plain.bytes.data(), stride, nullptr))
        return nullptr;
    // The second call sets size to the bytes it wrote, and the data must end there.
    bytes.resize(size);
    return make<NSData>(std::move(bytes));
}

}  // namespace vorn_imageio
