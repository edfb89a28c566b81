#pragma once
// An immutable bitmap: its bytes in a declared layout, a colour space, or the samples of a mask.
#include <mutex>
#include <utility>
#include <vector>

#include "platform/CoreGraphics/CGBitmapInfo.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGDataProvider.h"
#include "platform/CoreGraphics/PixelLayout.h"
#include "platform/CoreGraphics/CGGeometry.h"

typedef struct _cairo_surface cairo_surface_t;

enum CGColorRenderingIntent : int32_t {
    kCGRenderingIntentDefault = 0,
    kCGRenderingIntentAbsoluteColorimetric = 1,
    kCGRenderingIntentRelativeColorimetric = 2,
    kCGRenderingIntentPerceptual = 3,
    kCGRenderingIntentSaturation = 4,
};

class CGImage : public NSObject {
    VORN_DECLARE_CLASS(CGImage)
public:
    CGImage() = default;
    CGImage(size_t width, size_t height, size_t bytesPerRow, const vorn_cg::PixelLayout& layout, CGColorSpace* space,
            Ref<CGDataProvider> provider, bool shouldInterpolate);
    ~CGImage() override;

    size_t width() const { return _width; }
    size_t height() const { return _height; }
    size_t bytesPerRow() const { return _bytesPerRow; }
    const vorn_cg::PixelLayout& layout() const { return _layout; }
    CGColorSpace* colorSpace() const { return _space.get(); }
    CGDataProvider* dataProvider() const { return _provider.get(); }
    bool shouldInterpolate() const { return _shouldInterpolate; }

    // The pixels as premultiplied native 32-bit words, made once and kept; owned by the image.
    cairo_surface_t* surface();
    // Coverage for clipping: a mask's inverted samples, the alpha of an image with alpha, else
    // the gray level (white lets everything through). An 8-bit alpha surface owned by the image.
    cairo_surface_t* maskSurface();
    // The runs of rows, from the top, that hold a pixel not wholly clear, as first and past-last
    // row; worked out once from the pixels and kept.
    using RowRuns = std::vector<std::pair<size_t, size_t>>;
    const RowRuns& coveredRows();

private:
    size_t _width = 0;
    size_t _height = 0;
    size_t _bytesPerRow = 0;
    vorn_cg::PixelLayout _layout;
    Ref<CGColorSpace> _space;
    Ref<CGDataProvider> _provider;
    bool _shouldInterpolate = true;
    std::mutex _lock;
    cairo_surface_t* _surface = nullptr;
    cairo_surface_t* _maskSurface = nullptr;
    std::once_flag _coveredRowsFound;
    RowRuns _coveredRows;
};

using CGImageRef = CGImage*;

// Null for a layout that is not handled (components other than 8 bits, floating point, spaces
// other than RGB and gray) or too few bytes.
Ref<CGImage> CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                           size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo, CGDataProviderRef provider,
                           const CGFloat decode[], bool shouldInterpolate, CGColorRenderingIntent intent);
// A mask of 1- or 8-bit samples: 0 paints, full scale masks out.
Ref<CGImage> CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                               size_t bytesPerRow, CGDataProviderRef provider, const CGFloat decode[],
                               bool shouldInterpolate);
// The part of the image inside the rectangle (in pixels, from the top-left), rounded out to
// whole pixels; null when they do not meet.
Ref<CGImage> CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
Ref<CGImage> CGImageCreateCopy(CGImageRef image);

size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
uint32_t CGImageGetBitmapInfo(CGImageRef image);
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);
bool CGImageGetShouldInterpolate(CGImageRef image);
bool CGImageIsMask(CGImageRef image);
