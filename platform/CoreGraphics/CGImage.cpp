/*
 * Wraps sample bytes from a data provider as an image or a mask and converts them to cairo
 * surfaces when drawing first asks. The create functions check sizes, layout and byte count up
 * front, because the later conversion reads the provider's bytes without checking again. The
 * colour surface comes first; the mask surface and the list of covered rows are both worked out
 * from its pixels. These results are cached in the image, with a mutex for the surfaces and a once
 * flag for the rows. Cropping makes new bytes, while copying shares the provider.
 */
#include "platform/CoreGraphics/CGImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGImage, NSObject)

CGImage::CGImage(size_t width, size_t height, size_t bytesPerRow, const vorn_cg::PixelLayout& layout,
                 CGColorSpace* space, Ref<CGDataProvider> provider, bool shouldInterpolate)
    : _width(width),
      _height(height),
      _bytesPerRow(bytesPerRow),
      _layout(layout),
      _space(space),
      _provider(std::move(provider)),
      _shouldInterpolate(shouldInterpolate) {}

CGImage::~CGImage() {
    // A surface stays null until it is first asked for, so an image that was never drawn has
    // nothing to release.
    if (_surface)
        cairo_surface_destroy(_surface);
    if (_maskSurface)
        cairo_surface_destroy(_maskSurface);
}

cairo_surface_t* CGImage::surface() {
    // Held while the surface is built, so two threads drawing the same image do not both create
    // one.
    std::lock_guard guard(_lock);
    if (!_surface) {
        _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(_width), static_cast<int>(_height));
        // Cairo requires a flush before its pixel memory is touched directly and mark_dirty
        // afterwards, or it may go on using stale contents.
        cairo_surface_flush(_surface);
        vorn_cg::readPixels(_layout, _provider->data()->bytes(), _bytesPerRow,
                            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(_surface)),
                            static_cast<size_t>(cairo_image_surface_get_stride(_surface)), _width, _height);
        cairo_surface_mark_dirty(_surface);
    }
    return _surface;
}

cairo_surface_t* CGImage::maskSurface() {
    // Must come before the lock: surface() takes the same mutex, which is not recursive, and
    // calling it with the lock held would deadlock.
    cairo_surface_t* pixels = surface();
    std::lock_guard guard(_lock);
    if (!_maskSurface) {
        _maskSurface = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(_width), static_cast<int>(_height));
        cairo_surface_flush(_maskSurface);
        bool useAlpha = _layout.isMask || _layout.hasAlpha();
        const uint8_t* in = cairo_image_surface_get_data(pixels);
        uint8_t* out = cairo_image_surface_get_data(_maskSurface);
        int inStride = cairo_image_surface_get_stride(pixels), outStride = cairo_image_surface_get_stride(_maskSurface);
        for (size_t y = 0; y < _height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(in + y * inStride);
            for (size_t x = 0; x < _width; ++x) {
                uint32_t pixel = row[x];
                // Alpha sits in the top byte of the native word. The gray weights 77, 150 and 29
                // add up to 256, so the shift by 8 scales back, with 128 added for rounding: white
                // gives (255 * 256 + 128) >> 8 = 255, pure red gives 77.
                unsigned level = useAlpha ? pixel >> 24
                                          : ((pixel >> 16 & 0xFF) * 77 + (pixel >> 8 & 0xFF) * 150 + (pixel & 0xFF) * 29 +
                                             128) >> 8;
                out[y * outStride + x] = static_cast<uint8_t>(level);
            }
        }
        cairo_surface_mark_dirty(_maskSurface);
    }
    return _maskSurface;
}

const CGImage::RowRuns& CGImage::coveredRows() {
    // Uses its own flag rather than the mutex, which surface() needs to take inside.
    std::call_once(_coveredRowsFound, [this] {
        cairo_surface_t* pixels = surface();
        const uint8_t* data = cairo_image_surface_get_data(pixels);
        const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(pixels));
        for (size_t y = 0; y < _height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            // Premultiplied, a clear pixel is all zero.
            if (std::all_of(row, row + _width, [](uint32_t pixel) { return pixel == 0; }))
                continue;
            // Extends the last run if it ended right at this row, otherwise starts a new one.
            // Covered rows 2, 3 and 7 give the runs (2, 4) and (7, 8).
            if (!_coveredRows.empty() && _coveredRows.back().second == y)
                _coveredRows.back().second = y + 1;
            else
                _coveredRows.emplace_back(y, y + 1);
        }
    });
    return _coveredRows;
}

namespace {

bool enoughBytes(CGDataProviderRef provider, size_t height, size_t bytesPerRow, size_t minimumRow) {
    // The last row need not be padded to the full stride: 3 rows of 16 bytes with 12 in use need
    // 16 * 2 + 12 = 44 bytes. The provider is tested first, as the later terms go through it.
    return provider && provider->data() && bytesPerRow >= minimumRow &&
           (height == 0 || provider->data()->length() >= bytesPerRow * (height - 1) + minimumRow);
}

// Keeps both sides well inside the range of int, to which the surface functions cast them.
constexpr size_t MaximumSide = 32767;

}  // namespace

Ref<CGImage> CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                           size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo, CGDataProviderRef provider,
                           const CGFloat*, bool shouldInterpolate, CGColorRenderingIntent) {
    if (!space || width == 0 || height == 0 || width > MaximumSide || height > MaximumSide ||
        (bitmapInfo & kCGBitmapFloatComponents))
        return nullptr;
    vorn_cg::PixelLayout layout;
    layout.bitsPerComponent = bitsPerComponent;
    layout.bitsPerPixel = bitsPerPixel;
    // A model other than RGB or gray gets 5, and the null result the header promises for such
    // spaces then depends on isValid().
    layout.colorComponents = space->model() == kCGColorSpaceModelRGB ? 3
                             : space->model() == kCGColorSpaceModelMonochrome ? 1
                                                                              : 5;
    layout.alpha = static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask);
    layout.byteOrder = bitmapInfo & kCGBitmapByteOrderMask;
    // The layout is validated before its row size is asked for, and the image is made when both
    // tests pass.
    if (!layout.isValid() || !enoughBytes(provider, height, bytesPerRow, layout.minimumBytesPerRow(width)))
        return nullptr;
    return make<CGImage>(width, height, bytesPerRow, layout, space, provider, shouldInterpolate);
}

Ref<CGImage> CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                               size_t bytesPerRow, CGDataProviderRef provider, const CGFloat decode[],
                               bool shouldInterpolate) {
    vorn_cg::PixelLayout layout;
    layout.bitsPerComponent = bitsPerComponent;
    layout.bitsPerPixel = bitsPerPixel;
    // A mask has neither colour components nor a colour space; isMask is what tells it from an
    // image later on.
    layout.colorComponents = 0;
    layout.alpha = kCGImageAlphaNone;
    layout.isMask = true;
    if (width == 0 || height == 0 || width > MaximumSide || height > MaximumSide || !layout.isValid() ||
        !enoughBytes(provider, height, bytesPerRow, layout.minimumBytesPerRow(width)))
        return nullptr;
    Ref<CGDataProvider> samples = provider;
    if (decode && decode[0] > decode[1]) {
        // A decode array of 1 to 0 turns the meaning around: keep the samples in the usual sense.
        std::vector<uint8_t> inverted(provider->data()->byteVector());
        for (uint8_t& byte : inverted)
            byte = static_cast<uint8_t>(~byte);
        samples = make<CGDataProvider>(make<NSData>(std::move(inverted)));
    }
    return make<CGImage>(width, height, bytesPerRow, layout, nullptr, samples, shouldInterpolate);
}

Ref<CGImage> CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
    if (!image)
        return nullptr;
    CGRect bounds = CGRectMake(0, 0, CGFloat(image->width()), CGFloat(image->height()));
    // Clipping to the bounds also guarantees that the casts to size_t below get no negative or
    // oversized value.
    CGRect part = CGRectIntersection(CGRectIntegral(rect), bounds);
    // A rectangle that only touches the image's border gives a zero size rather than null, so both
    // tests are needed.
    if (CGRectIsNull(part) || CGRectIsEmpty(part))
        return nullptr;
    auto x = static_cast<size_t>(part.origin.x), y = static_cast<size_t>(part.origin.y);
    auto width = static_cast<size_t>(part.size.width), height = static_cast<size_t>(part.size.height);
    const vorn_cg::PixelLayout& layout = image->layout();
    // The part gets tightly packed rows of its own, whatever the stride of the source.
    size_t rowBytes = layout.minimumBytesPerRow(width);
    std::vector<uint8_t> bytes(rowBytes * height);
    const uint8_t* source = image->dataProvider()->data()->bytes();
    for (size_t row = 0; row < height; ++row) {
        const uint8_t* start = source + (y + row) * image->bytesPerRow();
        if (layout.bitsPerPixel % 8 == 0) {
            std::copy_n(start + x * layout.bitsPerPixel / 8, rowBytes, bytes.begin() + row * rowBytes);
            continue;
        }
        // With 1-bit samples the part may begin in the middle of a byte, so bits are moved one by
        // one, highest bit first. For x 3, column 0 reads bit 3 of the source byte, shifted down
        // by 4, and sets 0x80 in the result. The buffer starts zeroed, so just the set bits are
        // written.
        for (size_t column = 0; column < width; ++column) {
            size_t bit = x + column;
            if (start[bit / 8] >> (7 - bit % 8) & 1)
                bytes[row * rowBytes + column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
        }
    }
    auto provider = make<CGDataProvider>(make<NSData>(std::move(bytes)));
    // Passing on the layout and colour space keeps a part of a mask a mask.
    return make<CGImage>(width, height, rowBytes, layout, image->colorSpace(), provider, image->shouldInterpolate());
}

Ref<CGImage> CGImageCreateCopy(CGImageRef image) {
    if (!image)
        return nullptr;
    // The copy shares the sample bytes but starts without surfaces and builds its own when drawn.
    return make<CGImage>(image->width(), image->height(), image->bytesPerRow(), image->layout(), image->colorSpace(),
                         image->dataProvider(), image->shouldInterpolate());
}

// These getters accept a null image and answer zero, null, false or no alpha for it.
size_t CGImageGetWidth(CGImageRef image) { return image ? image->width() : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image ? image->height() : 0; }
size_t CGImageGetBitsPerComponent(CGImageRef image) { return image ? image->layout().bitsPerComponent : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image ? image->layout().bitsPerPixel : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) { return image ? image->bytesPerRow() : 0; }
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) { return image ? image->colorSpace() : nullptr; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
    return image ? image->layout().alpha : kCGImageAlphaNone;
}
uint32_t CGImageGetBitmapInfo(CGImageRef image) {
    // Rebuilt from the two fields that CGImageCreate masked out of its bitmapInfo; other bits
    // given there are not kept.
    return image ? (image->layout().alpha | image->layout().byteOrder) : 0;
}
CGDataProviderRef CGImageGetDataProvider(CGImageRef image) { return image ? image->dataProvider() : nullptr; }
bool CGImageGetShouldInterpolate(CGImageRef image) { return image && image->shouldInterpolate(); }
bool CGImageIsMask(CGImageRef image) { return image && image->layout().isMask; }
