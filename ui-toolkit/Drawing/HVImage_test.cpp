/*
 * Tests image scaling, copying and centred drawing, and the image contexts of YJIGraphics, by
 * looking at the pixels that result. A small image with four different colours serves as the
 * source, so a swapped row, column or channel changes some pixel. Results are drawn into an RGBA
 * bitmap before they are read, which lets images of different layouts be compared by colour. The
 * context tests use a fixture of their own, since they depend on a screen scale.
 */
#include "ui-toolkit/Drawing/HVImage.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"
#include "ui-toolkit/Drawing/YJIGraphics.h"

namespace {

// A 2 × 2 image: red, green on the top row; blue, white below.
Ref<CGImage> checkerImage() {
    vorn_test::RGBABitmap bitmap(2, 2);
    // Core Graphics counts y from the bottom, so the first two colours fill the lower row and the
    // last two the upper one.
    const CGFloat colours[4][3] = {{0, 0, 1}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        CGContextSetRGBFillColor(bitmap.context(), colours[i][0], colours[i][1], colours[i][2], 1);
        CGContextFillRect(bitmap.context(), CGRectMake(i % 2, i / 2, 1, 1));
    }
    return CGBitmapContextCreateImage(bitmap.context());
}

// Draws the image at one pixel a point and reads the result, so the caller need not know its byte
// layout. Here y counts from the top row, the opposite of the drawing coordinates.
vorn_test::RGBA pixel(CGImageRef image, size_t x, size_t y) {
    vorn_test::RGBABitmap bitmap(CGImageGetWidth(image), CGImageGetHeight(image));
    CGContextDrawImage(bitmap.context(),
                       CGRectMake(0, 0, CGFloat(CGImageGetWidth(image)), CGFloat(CGImageGetHeight(image))), image);
    return bitmap.at(x, y);
}

TEST(HVImage, ScalingWithoutInterpolationRepeatsPixelsAndCopiesKeepThem) {
    Ref<CGImage> image = checkerImage();
    // The fraction of 4.9 is dropped, giving 4 pixels. Each source pixel then covers a 2 × 2
    // block, and the four points read below lie one in each block.
    Ref<CGImage> scaled = HVCreateImageScaled(image.get(), 4.9, 4, kCGInterpolationNone);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(CGImageGetWidth(scaled.get()), 4u);
    EXPECT_EQ(CGImageGetHeight(scaled.get()), 4u);
    EXPECT_EQ(pixel(scaled.get(), 1, 1).r, 255);
    EXPECT_EQ(pixel(scaled.get(), 2, 1).g, 255);
    EXPECT_EQ(pixel(scaled.get(), 1, 2).b, 255);
    // Red and green together reach 510 in the white block alone; each of the other three colours
    // gives 255 or less.
    EXPECT_EQ(pixel(scaled.get(), 3, 3).r + pixel(scaled.get(), 3, 3).g, 510);

    Ref<CGImage> copy = HVCreateImageCopy(image.get());
    ASSERT_TRUE(copy);
    // A different object shows that the image was not simply handed back; the pixels are compared
    // next.
    EXPECT_NE(copy.get(), image.get());
    for (size_t y = 0; y < 2; ++y)
        for (size_t x = 0; x < 2; ++x) {
            const vorn_test::RGBA a = pixel(copy.get(), x, y), b = pixel(image.get(), x, y);
            EXPECT_EQ(std::tie(a.r, a.g, a.b, a.a), std::tie(b.r, b.g, b.b, b.a)) << x << "," << y;
        }
}

// Whether drawn or copied row by row, a copy has the pixels and layout of the image in bytes of
// its own, whatever padding the image's rows had.
TEST(HVImage, CopiesKeepEveryLayoutInBytesOfTheirOwn) {
    // A row of two 4-byte pixels needs 8 bytes, so a bytesPerRow of 24 leaves 16 bytes of padding.
    struct Case {
        const char* name;
        uint32_t bitmapInfo;
        size_t bytesPerRow;
    };
    const Case cases[] = {
        {"premultiplied ARGB words", kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, 8},
        {"RGB words", kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little, 8},
        {"RGB words in padded rows", kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little, 24},
        {"RGBA bytes", kCGImageAlphaPremultipliedLast, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CGContext> context = CGBitmapContextCreate(nullptr, 2, 2, 8, c.bytesPerRow, CGColorSpaceCreateDeviceRGB().get(),
                                                       c.bitmapInfo);
        ASSERT_TRUE(context);
        CGContextDrawImage(context.get(), CGRectMake(0, 0, 2, 2), checkerImage().get());
        Ref<CGImage> image = CGBitmapContextCreateImage(context.get());
        Ref<CGImage> copy = HVCreateImageCopy(image.get());
        ASSERT_TRUE(copy);
        // The layout must survive too: a copy that had gone through the ARGB fallback could match
        // in colour and still fail here for the other layouts.
        EXPECT_EQ(CGImageGetBitmapInfo(copy.get()), c.bitmapInfo);
        // Both images are alive at this point, so different addresses mean separate storage and
        // not memory used again.
        EXPECT_NE(CGImageGetDataProvider(copy.get())->data()->bytes(), CGImageGetDataProvider(image.get())->data()->bytes());
        for (size_t y = 0; y < 2; ++y)
            for (size_t x = 0; x < 2; ++x) {
                const vorn_test::RGBA a = pixel(copy.get(), x, y), b = pixel(image.get(), x, y);
                EXPECT_EQ(std::tie(a.r, a.g, a.b, a.a), std::tie(b.r, b.g, b.b, b.a)) << x << "," << y;
            }
    }
}

TEST(HVImage, SizesNoBitmapCanHaveAnswerNoImage) {
    Ref<CGImage> image = checkerImage();
    // These values cover both bounds: 0.5 is positive but has no whole pixel, and 1e9 is finite
    // but too large. Each is tried as width and as height beside a good side of 4, so a check
    // missing on one side would show.
    const CGFloat bad[] = {0, -3, 0.5, std::numeric_limits<CGFloat>::quiet_NaN(),
                           std::numeric_limits<CGFloat>::infinity(), 1e9};
    for (CGFloat side : bad) {
        EXPECT_FALSE(HVCreateImageScaled(image.get(), side, 4, kCGInterpolationDefault)) << side;
        EXPECT_FALSE(HVCreateImageScaled(image.get(), 4, side, kCGInterpolationDefault)) << side;
    }
    EXPECT_FALSE(HVCreateImageScaled(nullptr, 4, 4, kCGInterpolationDefault));
    EXPECT_FALSE(HVCreateImageCopy(nullptr));
}

TEST(HVImage, CentredDrawingPlacesTheImageByItsSizeInPoints) {
    vorn_test::RGBABitmap bitmap(10, 10);
    Ref<UIImage> twice = UIImage::imageWithCGImage_scale_orientation(HVCreateImageScaled(checkerImage().get(), 4, 4,
                                                                                         kCGInterpolationNone).get(),
                                                                     2, UIImageOrientationUp);
    // 2 × 2 points, centred in a 7 × 7 rectangle: at 3 (2.5 rounded up).
    HVDrawImageCenteredInRect(bitmap.context(), twice.get(), CGRectMake(0, 0, 7, 7));
    // The second index is flipped because at() counts rows from the top while drawing counts from
    // the bottom. The image covers 3 up to 5 on both axes, so the diagonal points 2 and 5 lie just
    // outside it and 3 and 4 inside.
    EXPECT_EQ(bitmap.at(2, 9 - 2).a, 0);
    EXPECT_EQ(bitmap.at(3, 9 - 3).a, 255);
    EXPECT_EQ(bitmap.at(4, 9 - 4).a, 255);
    EXPECT_EQ(bitmap.at(5, 9 - 5).a, 0);
}

class YJIGraphicsContext : public vorn_test::ApplicationFixture {
protected:
    // The 2 is the scale that the test below expects on its image.
    YJIGraphicsContext() : ApplicationFixture(2) {}
};

TEST_F(YJIGraphicsContext, BeginsAtTheScreenScaleAndRefusesSizesNoBitmapCanHave) {
    ASSERT_TRUE(YJIGraphicsBeginImageContext(CGSizeMake(5, 3)));
    CGContextRef outer = UIGraphicsGetCurrentContext();
    // A refused begin makes no context, and its end leaves the outer one current.
    const CGFloat bad[] = {0, -1, std::numeric_limits<CGFloat>::quiet_NaN(), std::numeric_limits<CGFloat>::infinity(),
                           20000};
    // The outer context stays open through the loop, so a refused begin or its end that disturbed
    // the current context would be noticed at once. A side of 20000 points would need 40000 pixels
    // at the scale of 2.
    for (CGFloat side : bad) {
        EXPECT_FALSE(YJIGraphicsBeginImageContext(CGSizeMake(side, 4))) << side;
        EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
        YJIGraphicsEndImageContext();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    }
    // The image has to be taken before the end call, which closes the context it comes from. The 5
    // × 3 points become 10 × 6 pixels.
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    YJIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(CGImageGetWidth(image->CGImage()), 10u);
    EXPECT_EQ(CGImageGetHeight(image->CGImage()), 6u);
    EXPECT_EQ(CGImageGetAlphaInfo(image->CGImage()), kCGImageAlphaPremultipliedFirst);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

}  // namespace
