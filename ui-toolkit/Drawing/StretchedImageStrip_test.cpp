#include "ui-toolkit/Drawing/StretchedImageStrip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/UIKit/UIGraphics.h"

namespace {

// The bytes of a picture of the size at the scale: a blue-grey ground, then the drawing.
std::vector<uint8_t> picture(CGSize size, CGFloat scale, const std::function<void(CGContextRef)>& draw) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(context, 0.3, 0.5, 0.8, 0.9);
    CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
    draw(context);
    const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    std::vector<uint8_t> copy(bytes, bytes + CGBitmapContextGetBytesPerRow(context) * CGBitmapContextGetHeight(context));
    UIGraphicsEndImageContext();
    return copy;
}

Ref<UIImage> overlayBackground(CGFloat scale) {
    NSString* path = scale == 2 ? NS(VORNIX_SOURCE_DIR "/resources/YJIOverlayBackground@2x.png")
                                : NS(VORNIX_SOURCE_DIR "/resources/YJIOverlayBackground.png");
    Ref<UIImage> image = UIImage::imageWithContentsOfFile(path);
    return image ? image->stretchableImageWithLeftCapWidth_topCapHeight(7, 7) : nullptr;
}

// A 5 × 5 point box at scale 2 whose stretched column (its third point) holds two different pixel
// columns, so that stretching blends them and no strip can stand in for it.
Ref<UIImage> unevenBox() {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(5, 5), false, 2);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(context, 0.1, 0.1, 0.1, 0.7);
    CGContextFillRect(context, CGRectMake(0, 0, 5, 5));
    CGContextSetRGBFillColor(context, 0.9, 0.2, 0.1, 1);
    CGContextFillRect(context, CGRectMake(2.5, 0, 0.5, 5));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image->stretchableImageWithLeftCapWidth_topCapHeight(2, 2);
}

// Drawn from the strip, the picture is the one the image draws stretched, byte for byte: at
// widths that make the strip, reuse it, outgrow it and need none of its middle, at heights that
// remake it, and where it cannot stand in (a rectangle off whole pixels, an uneven middle).
TEST(StretchedImageStrip, DrawsWhatTheStretchedImageDraws) {
    struct Case {
        const char* what;
        CGFloat scale;
        bool uneven;
        CGRect rect;
    };
    const Case cases[] = {
        {"first width", 1, false, CGRectMake(3, 2, 100, 36)},
        {"narrower, same strip", 1, false, CGRectMake(0, 0, 37, 36)},
        {"the caps alone", 1, false, CGRectMake(5, 1, 14, 36)},
        {"narrower than the caps", 1, false, CGRectMake(5, 1, 9, 36)},
        {"wider than the strip", 1, false, CGRectMake(1, 3, 700, 36)},
        {"another height", 1, false, CGRectMake(2, 2, 131, 57)},
        {"off whole pixels", 1, false, CGRectMake(2.5, 2, 131, 57)},
        {"scale 2", 2, false, CGRectMake(3, 2, 100, 36)},
        {"scale 2, half points", 2, false, CGRectMake(3.5, 2.5, 100.5, 36)},
        {"scale 2, wider", 2, false, CGRectMake(0, 0, 600, 36)},
        {"uneven middle", 2, true, CGRectMake(3, 2, 100, 36)},
    };
    StretchedImageStrip strip;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<UIImage> image = c.uneven ? unevenBox() : overlayBackground(c.scale);
        ASSERT_TRUE(image);
        const CGSize size = CGSizeMake(CGRectGetMaxX(c.rect) + 4, CGRectGetMaxY(c.rect) + 4);
        std::vector<uint8_t> stretched = picture(size, c.scale, [&](CGContextRef) {
            image->drawInRect_blendMode_alpha(c.rect, kCGBlendModeNormal, 0.8);
        });
        std::vector<uint8_t> fromStrip = picture(size, c.scale, [&](CGContextRef context) {
            CGContextSetAlpha(context, 0.3);
            CGContextSetBlendMode(context, kCGBlendModeMultiply);
            strip.drawImageInRect(context, image.get(), c.rect, 0.8);
        });
        ASSERT_EQ(fromStrip.size(), stretched.size());
        EXPECT_TRUE(std::memcmp(fromStrip.data(), stretched.data(), stretched.size()) == 0);
    }
}

}  // namespace
