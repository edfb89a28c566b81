#pragma once
// Previews written as a document class writes them, for the test and benchmark documents: both
// orientations of the document's current version, each drawn into a bitmap of the largest preview
// size and cached under the version's preview URL.
#include <functional>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "ui-library/iPad/YJIDocument.h"
#include "ui-library/iPad/YJIDocumentPreview.h"

namespace vorn_test {

// The picture of an orientation; `draw` paints a bitmap of the largest preview size at the scale.
inline Ref<CGImage> drawnPreview(bool landscape, CGFloat scale, const std::function<void(CGContext* context, CGSize pixels)>& draw) {
    const CGSize size = YJIDocumentPreview::maximumPreviewSizeForLandscape(landscape);
    const CGSize pixels = CGSizeMake(size.width * scale, size.height * scale);
    Ref<CGColorSpace> space = CGColorSpaceCreateDeviceRGB();
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, size_t(pixels.width), size_t(pixels.height), 8, 0, space.get(),
                                                   kCGImageAlphaNoneSkipLast);
    draw(context.get(), pixels);
    return CGBitmapContextCreateImage(context.get());
}

// Caches the picture of each orientation as the preview of the document's current version.
inline void cachePreviews(YJIDocument* document, const std::function<Ref<CGImage>(bool landscape)>& picture) {
    Ref<NSURL> url = document->fileVersionURL();
    Ref<NSDate> date = document->fileVersionModificationDate();
    YJIDocumentPreview::cachePreviewImages([&](const YJIDocumentPreview::CacheImage& cacheImage) {
        for (bool landscape : {true, false})
            cacheImage(picture(landscape).get(),
                       YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(url.get(), date.get(), landscape).get());
    });
}

}  // namespace vorn_test
