/*
 * Round-trips small bitmaps through the ImageIO calls as PNG and JPEG and checks what comes back.
 * A picture is drawn or built in memory, written by a destination into data or a file, read again
 * by a source, and compared by drawing it into a fresh bitmap. Sources are also given bytes that
 * cannot yield an image, and destinations are given requests they must refuse. In the calls made
 * here an image is added before the destination is finalized, except where the lack of one is the
 * point.
 */
#include <gtest/gtest.h>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/ImageIO/ImageIO.h"

namespace {

using vorn_test::RGBA;
using vorn_test::RGBABitmap;

// A small picture with every kind of pixel: opaque colours, a half-transparent one, nothing.
Ref<CGImage> samplePicture() {
    // Columns 0 and 1 are opaque red over the full height. Columns 2 and 3 are half-transparent
    // over two of the three rows. Column 4 and the remaining row of columns 2 and 3 are never
    // painted.
    RGBABitmap bitmap(5, 3);
    CGContextRef context = bitmap.context();
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 2, 3));
    CGContextSetRGBFillColor(context, 0, 0.5, 1, 0.5);
    CGContextFillRect(context, CGRectMake(2, 0, 2, 2));
    return CGBitmapContextCreateImage(context);
}

// Reads one pixel by drawing the whole image at its own size into a new bitmap, so images of
// different layouts can be compared in one format. The copy blend mode makes the image's pixels,
// alpha included, replace the bitmap's instead of mixing with them.
RGBA pixelOf(CGImage* image, size_t x, size_t y) {
    RGBABitmap bitmap(image->width(), image->height());
    CGContextSetBlendMode(bitmap.context(), kCGBlendModeCopy);
    CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, CGFloat(image->width()), CGFloat(image->height())), image);
    return bitmap.at(x, y);
}

// Runs one image through a destination that writes into memory. A failed finalize is reported by
// EXPECT and does not stop the test, so the returned data may then be unusable.
Ref<NSData> encoded(CGImage* image, NSString* type, NSDictionary* properties = nullptr) {
    auto data = NSMutableData::data();
    Ref<CGImageDestination> destination = CGImageDestinationCreateWithData(data.get(), type, 1, nullptr);
    CGImageDestinationAddImage(destination.get(), image, properties);
    EXPECT_TRUE(CGImageDestinationFinalize(destination.get()));
    return data;
}

// Gives the first image, or null when the bytes cannot be decoded, so callers assert the result
// before they use it.
Ref<CGImage> decoded(NSData* data) {
    Ref<CGImageSource> source = CGImageSourceCreateWithData(data, nullptr);
    return CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
}

TEST(ImageIO, PNGKeepsEveryPixelAndItsAlpha) {
    Ref<CGImage> picture = samplePicture();
    Ref<NSData> data = encoded(picture.get(), NS("public.png"));
    Ref<CGImageSource> source = CGImageSourceCreateWithData(data.get(), nullptr);
    EXPECT_TRUE(CGImageSourceGetType(source.get())->isEqualToString(NS("public.png")));
    EXPECT_EQ(CGImageSourceGetCount(source.get()), 1u);
    Ref<CGImage> back = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
    ASSERT_TRUE(back);
    // An image with alpha is decoded to four channels with the alpha last and the colour not
    // multiplied by it.
    EXPECT_EQ(CGImageGetAlphaInfo(back.get()), kCGImageAlphaLast);
    for (size_t y = 0; y < 3; ++y) {
        for (size_t x = 0; x < 5; ++x) {
            RGBA a = pixelOf(picture.get(), x, y), b = pixelOf(back.get(), x, y);
            // Colour may move by one step, because the half-transparent pixels are multiplied and
            // divided by their alpha with rounding on the way. Alpha itself must come back
            // exactly.
            EXPECT_NEAR(a.r, b.r, 1);
            EXPECT_NEAR(a.b, b.b, 1);
            EXPECT_EQ(a.a, b.a);
        }
    }
    // The only valid index is 0, so index 1 must give null.
    EXPECT_FALSE(CGImageSourceCreateImageAtIndex(source.get(), 1, nullptr));
}

TEST(ImageIO, GrayImagesStayGray) {
    const uint8_t levels[] = {0, 100, 200, 255};
    Ref<CGDataProvider> provider = CGDataProviderCreateWithCFData(NSData::dataWithBytes_length(levels, 4).get());
    // Two rows of two pixels, one byte each: the row stride is 2 and the four levels fill the
    // image exactly.
    Ref<CGImage> gray = CGImageCreate(2, 2, 8, 8, 2, CGColorSpaceCreateDeviceGray().get(), kCGImageAlphaNone,
                                      provider.get(), nullptr, false, kCGRenderingIntentDefault);
    for (NSString* type : {NS("public.png"), NS("public.jpeg")}) {
        SCOPED_TRACE(type->UTF8String());
        Ref<CGImage> back = decoded(encoded(gray.get(), type).get());
        ASSERT_TRUE(back);
        // Eight bits per pixel shows that the decoder kept one channel. A colour result would be
        // 24 bits from PNG or 32 from JPEG.
        EXPECT_EQ(CGImageGetBitsPerPixel(back.get()), 8u);
        EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(back.get())), kCGColorSpaceModelMonochrome);
    }
}

TEST(ImageIO, BytesOfNoKnownTypeOrCutShortGiveNoImage) {
    Ref<NSData> png = encoded(samplePicture().get(), NS("public.png"));
    Ref<NSData> jpeg = encoded(samplePicture().get(), NS("public.jpeg"));
    struct Case {
        const char* what;
        Ref<NSData> data;
        size_t count;
    };
    // The count and the image are separate answers: a recognisable beginning is enough for a count
    // of 1, even though decoding then fails. Bytes of an unsupported type, or no bytes, count 0.
    const Case table[] = {
        {"another type", NSData::dataWithBytes_length("GIF89a....", 10), 0},
        {"half a PNG", png->subdataWithRange(NSMakeRange(0, png->length() / 2)), 1},
        {"the start of a JPEG", jpeg->subdataWithRange(NSMakeRange(0, 40)), 1},
        {"nothing", NSData::data(), 0},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // The hint says PNG in every case, including those whose bytes are something else, so the
        // expected counts show that a hint alone does not make a source usable.
        auto hint = NSDictionary::dictionaryWithObject_forKey(NS("public.png"), kCGImageSourceTypeIdentifierHint);
        Ref<CGImageSource> source = CGImageSourceCreateWithData(c.data.get(), hint.get());
        EXPECT_EQ(CGImageSourceGetCount(source.get()), c.count);
        EXPECT_FALSE(CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr));
    }
}

TEST(ImageIO, DestinationsTakeOneImageOfAKnownTypeAndWriteFilesWhole) {
    auto data = NSMutableData::data();
    // An unsupported type, or room for more than one image, is refused at creation with a null
    // destination.
    EXPECT_FALSE(CGImageDestinationCreateWithData(data.get(), NS("public.tiff"), 1, nullptr));
    EXPECT_FALSE(CGImageDestinationCreateWithData(data.get(), NS("public.png"), 2, nullptr));
    Ref<CGImageDestination> empty = CGImageDestinationCreateWithData(data.get(), NS("public.png"), 1, nullptr);
    // Finalizing with no image added must fail, as there is nothing to write.
    EXPECT_FALSE(CGImageDestinationFinalize(empty.get()));

    vorn_test::TemporaryFolder folder("imageio");
    Ref<CGImageDestination> file =
        CGImageDestinationCreateWithURL(folder.url("picture.jpg").get(), NS("public.jpeg"), 1, nullptr);
    CGImageDestinationAddImage(file.get(), samplePicture().get(), nullptr);
    ASSERT_TRUE(CGImageDestinationFinalize(file.get()));
    // A destination can be finalized once; the second call reports failure, though the file from
    // the first remains readable below.
    EXPECT_FALSE(CGImageDestinationFinalize(file.get()));
    Ref<CGImageSource> source = CGImageSourceCreateWithURL(folder.url("picture.jpg").get(), nullptr);
    EXPECT_TRUE(CGImageSourceGetType(source.get())->isEqualToString(NS("public.jpeg")));
    Ref<CGImage> back = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(CGImageGetWidth(back.get()), 5u);

    // The folder in this path was not made. Creating the destination and adding the image still go
    // through, and the failure shows only at finalize, when the file is written.
    Ref<CGImageDestination> nowhere =
        CGImageDestinationCreateWithURL(folder.url("missing/picture.png").get(), NS("public.png"), 1, nullptr);
    CGImageDestinationAddImage(nowhere.get(), samplePicture().get(), nullptr);
    EXPECT_FALSE(CGImageDestinationFinalize(nowhere.get()));
}

TEST(ImageIO, JPEGQualityTradesSizeForFidelity) {
    RGBABitmap bitmap(64, 64);
    // Each column has its own colour, from green towards red, and is one unit shorter than the one
    // before: column 0 is 64 high and column 63 is 1. The gradient and the stepped edge give the
    // encoder detail that low quality can discard.
    for (int i = 0; i < 64; ++i) {
        CGContextSetRGBFillColor(bitmap.context(), i / 63.0, 1 - i / 63.0, 0.5, 1);
        CGContextFillRect(bitmap.context(), CGRectMake(i, 0, 1, 64 - i));
    }
    Ref<CGImage> picture = CGBitmapContextCreateImage(bitmap.context());
    auto at = [](double quality) {
        return NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithDouble(quality),
                                                         kCGImageDestinationLossyCompressionQuality);
    };
    Ref<NSData> low = encoded(picture.get(), NS("public.jpeg"), at(0.1).get());
    Ref<NSData> high = encoded(picture.get(), NS("public.jpeg"), at(1.0).get());
    // encodeJPEG turns a quality of 0.1 into level 10 and 1.0 into level 100, so the first must
    // take fewer bytes.
    EXPECT_LT(low->length(), high->length());
    RGBA original = pixelOf(picture.get(), 10, 60), best = pixelOf(decoded(high.get()).get(), 10, 60);
    // JPEG loses a little even at full quality through colour conversion and rounding, hence a
    // tolerance of 6 instead of an exact match.
    EXPECT_NEAR(original.r, best.r, 6);
    EXPECT_NEAR(original.g, best.g, 6);
}

}  // namespace
