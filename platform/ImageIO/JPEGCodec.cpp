// libjpeg reports failure through a long jump, so the functions here keep nothing that needs
// destroying between setting the jump point and the library's calls: buffers are made before.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>

#include "platform/ImageIO/ImageCodec.h"

namespace vorn_imageio {

namespace {

constexpr JDIMENSION MaximumSide = 32767;
// 268,435,456 bytes of decoded pixels. A colour image of 8192 by 8192 at four bytes per pixel just
// reaches this and is still accepted.
constexpr size_t MaximumBytes = size_t(256) << 20;

// base must stay the first member: the library hands back a pointer to it, and jumpOut casts that
// pointer to the whole struct to find the jump point.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// The library requires that its error handler never returns. The jump makes the setjmp of the
// helper then running return 1, and that helper returns false.
void jumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

// Replaces the default handler, which prints messages to the standard error stream.
void silence(j_common_ptr) {}

// jpeg_std_error fills in the whole table, so the two replacements must come after it.
void useErrorManager(ErrorManager& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpOut;
    errors.base.output_message = silence;
}

// Reads the header; false when the bytes do not start a usable image.
bool readHeader(jpeg_decompress_struct& info, ErrorManager& errors, NSData* data) {
    // A jump point is valid only while the function that set it is running, so each helper that
    // calls the library sets its own.
    if (setjmp(errors.jump))
        return false;
    jpeg_mem_src(&info, data->bytes(), data->length());
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Colour comes out as 32-bit words of blue, green, red and a spare byte, the layout the
    // drawing library keeps its own opaque bitmaps in: drawing or copying the image needs no
    // conversion.
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    return true;
}

bool readScanlines(jpeg_decompress_struct& info, ErrorManager& errors, uint8_t* pixels, size_t stride) {
    if (setjmp(errors.jump))
        return false;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        // output_scanline counts the rows delivered so far and so gives both the row's place in
        // the buffer and the end of the loop. The buffer must hold stride times output_height
        // bytes.
        JSAMPROW row = pixels + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool writeScanlines(jpeg_compress_struct& info, ErrorManager& errors, const uint8_t* pixels, size_t stride,
                    int quality) {
    if (setjmp(errors.jump))
        return false;
    // The defaults depend on in_color_space, which the caller has already set. They also reset the
    // quantization tables, so the quality must follow them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library's row type is not const, but compression only reads the samples.
        auto row = const_cast<JSAMPROW>(pixels + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

Ref<CGImage> decodeJPEG(NSData* data) {
    if (!data || data->length() == 0)
        return nullptr;
    jpeg_decompress_struct info{};
    ErrorManager errors;
    useErrorManager(errors);
    info.err = &errors.base;
    jpeg_create_decompress(&info);
    std::vector<uint8_t> pixels;
    bool ok = readHeader(info, errors, data);
    // After a failed header the colour space is still zero, which counts as not gray; ok is
    // already false, so the stride worked out from it is not used.
    bool gray = info.out_color_space == JCS_GRAYSCALE;
    size_t stride = size_t(info.image_width) * (gray ? 1 : 4);
    // The sides are checked before the product. At the largest sides it is 32767 × 4 × 32767 =
    // 4,294,705,156, which fits even in 32 bits.
    ok = ok && info.image_width > 0 && info.image_height > 0 && info.image_width <= MaximumSide &&
         info.image_height <= MaximumSide && stride * info.image_height <= MaximumBytes;
    if (ok) {
        pixels.resize(stride * info.image_height);
        ok = readScanlines(info, errors, pixels.data(), stride);
    }
    size_t width = info.image_width, height = info.image_height;
    // Success and failure both pass here, so the decompressor is released once on either path.
    jpeg_destroy_decompress(&info);
    if (!ok)
        return nullptr;
    Ref<CGColorSpace> space = gray ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    auto provider = make<CGDataProvider>(make<NSData>(std::move(pixels)));
    // A little-endian 32-bit word with the skipped byte first lies in memory as blue, green, red,
    // spare, which matches the JCS_EXT_BGRX rows.
    return CGImageCreate(width, height, 8, gray ? 8 : 32, stride, space.get(),
                         gray ? kCGImageAlphaNone : kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little,
                         provider.get(), nullptr, true, kCGRenderingIntentDefault);
}

Ref<NSData> encodeJPEG(CGImage* image, double quality) {
    if (!image)
        return nullptr;
    PlainPixels plain = plainPixels(image, false);
    jpeg_compress_struct info{};
    ErrorManager errors;
    useErrorManager(errors);
    info.err = &errors.base;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and zero size the library allocates the output itself and reports its
    // address and length through these variables when compression finishes.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image->width());
    info.image_height = static_cast<JDIMENSION>(image->height());
    info.input_components = static_cast<int>(plain.channels);
    // JCS_RGB is read at three bytes per pixel, so colour pixels must arrive with three channels
    // and no alpha.
    info.in_color_space = plain.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Maps quality to the library's scale of 1 to 100: 0.1 gives 10, while 0 or anything that
    // rounds to it gives 1.
    int level = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    bool ok = writeScanlines(info, errors, plain.bytes.data(), image->width() * plain.channels, level);
    jpeg_destroy_compress(&info);
    Ref<NSData> data = ok ? NSData::dataWithBytes_length(buffer, static_cast<NSUInteger>(size)) : nullptr;
    std::free(buffer);
    return data;
}

}  // namespace vorn_imageio
