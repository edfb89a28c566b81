/*
 * Checks images by drawing into small image contexts and reading single pixels back. The helpers
 * build pictures whose colours tell position, such as a blue frame round a red middle or a red row
 * over a blue one, so a wrong flip, turn, scale or stretch shows up as a wrong colour at a known
 * pixel. The cases go from nested contexts, caps and orientations to encoding, lookup by name, PDF
 * pages, pattern fills and colour conversion. The lookup test changes the main bundle, the device
 * scale and the image cache, which are shared state, and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UIImage.h"

namespace {

// The colour of a pixel of the image, counted from the top-left corner.
struct Pixel {
    int r, g, b, a;
};

// Draws the whole bitmap into a buffer of its own pixel size, 4 bytes a pixel, and picks out one.
// The coordinates are pixels, not points, and count in the bitmap as stored: neither scale nor
// orientation is applied.
Pixel pixelAt(UIImage* image, size_t x, size_t y) {
    CGImageRef cg = image->CGImage();
    const size_t width = CGImageGetWidth(cg), height = CGImageGetHeight(cg);
    // Declared before the context that writes into it, so that it is destroyed after the context.
    std::vector<uint8_t> bytes(width * height * 4);
    Ref<CGContext> context = CGBitmapContextCreate(bytes.data(), width, height, 8, width * 4,
                                                   CGColorSpaceCreateDeviceRGB().get(), kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(context.get(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)), cg);
    // Drawing may still be pending; the bytes are read only after the flush.
    CGContextFlush(context.get());
    const uint8_t* p = &bytes[(y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The colours may be off by 2 of 255 for rounding in drawing, but alpha must be exactly full, so a
// clear pixel has to be checked through its alpha alone.
void expectColour(Pixel p, int r, int g, int b) {
    EXPECT_NEAR(p.r, r, 2);
    EXPECT_NEAR(p.g, g, 2);
    EXPECT_NEAR(p.b, b, 2);
    EXPECT_EQ(p.a, 255);
}

// A square of the size in points, blue with a red centre point, drawn at the scale.
Ref<UIImage> framedSquare(CGFloat points, CGFloat scale) {
    // Begins and ends its own context, so it can be called while another one is open.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(points, points), true, scale);
    CGContextRef c = UIGraphicsGetCurrentContext();
    UIColor::blueColor()->setFill();
    CGContextFillRect(c, CGRectMake(0, 0, points, points));
    UIColor::redColor()->setFill();
    // The frame is one point wide: 3 points at scale 1 leave a single red pixel, at scale 2 a red
    // block of 2 by 2 pixels, and 40 points leave red 38 by 38.
    CGContextFillRect(c, CGRectMake(1, 1, points - 2, points - 2));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(UIImage, ImageContextsDrawFlippedAtTheirScaleAndNest) {
    Ref<UIImage> outer;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 2), false, 2);
    CGContextRef c = UIGraphicsGetCurrentContext();
    UIColor::greenColor()->setFill();
    CGContextFillRect(c, CGRectMake(0, 0, 4, 1));  // the top half, as UIKit draws
    // This runs with the outer context still open, to prove that contexts stack and that ending
    // the inner one brings the outer one back.
    Ref<UIImage> inner = framedSquare(3, 1);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), c) << "the inner context ended back into the outer";
    outer = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    // With no context open, asking for an image answers null instead of failing.
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);

    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->scale(), 2);
    EXPECT_EQ(outer->size().width, 4);
    EXPECT_EQ(CGImageGetWidth(outer->CGImage()), 8u);
    // The 4 by 2 points at scale 2 are 8 by 4 pixels, so the filled top point covers pixel rows 0
    // and 1. Row 1 is the last green one and row 2 the first clear one; a fill at the wrong end
    // would swap them.
    expectColour(pixelAt(outer.get(), 7, 1), 0, 255, 0);
    EXPECT_EQ(pixelAt(outer.get(), 7, 2).a, 0);
    expectColour(pixelAt(inner.get(), 1, 1), 255, 0, 0);
    expectColour(pixelAt(inner.get(), 0, 2), 0, 0, 255);
}

TEST(UIImage, StretchesOnlyWhatLiesBetweenItsCaps) {
    // Caps of 1 on a 3 by 3 image leave its single red pixel as the part that stretches.
    Ref<UIImage> square = framedSquare(3, 1)->resizableImageWithCapInsets(UIEdgeInsetsMake(1, 1, 1, 1));
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(30, 20), true, 1);
    square->drawInRect(CGRectMake(0, 0, 30, 20));
    Ref<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Drawn at 30 by 20, the frame must stay one pixel wide while red fills columns 1 to 28 and
    // rows 1 to 18. The points are two corners, two edges stretched one way only, and the first,
    // middle and last red pixels.
    const struct {
        size_t x, y;
        bool red;
    } cases[] = {{0, 0, false}, {29, 19, false}, {0, 10, false}, {15, 0, false}, {1, 1, true}, {15, 10, true}, {28, 18, true}};
    for (const auto& p : cases) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        expectColour(pixelAt(drawn.get(), p.x, p.y), p.red ? 255 : 0, 0, p.red ? 0 : 255);
    }
    // A left cap of 1 on width 3 leaves 3 - 1 - 1 = 1 for the right. The top cap of 0 sets no
    // vertical insets, so the full height stretches.
    Ref<UIImage> stretchable = framedSquare(3, 1)->stretchableImageWithLeftCapWidth_topCapHeight(1, 0);
    EXPECT_EQ(stretchable->leftCapWidth(), 1);
    EXPECT_EQ(stretchable->capInsets().right, 1);
    EXPECT_EQ(stretchable->capInsets().bottom, 0);
}

// Caps past the image, or meeting, shrink until one pixel lies between them: drawing never
// samples outside the image, and the frame still shows on every side.
TEST(UIImage, CapsLargerThanTheImageShrinkToLeaveAPixelBetweenThem) {
    // Insets are given as top, left, bottom, right. On 3 points at scale 1 the caps have room 2:
    // 30 and 30 share it as 1 and 1, and a left cap of 3 alone shrinks to 2, so its centre starts
    // at 2/3. Negative caps count as 0 and leave the whole image to stretch.
    const struct {
        UIEdgeInsets caps;
        CGRect expected;
    } cases[] = {
        {UIEdgeInsetsMake(1, 1, 1, 1), CGRectMake(1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3)},
        {UIEdgeInsetsMake(30, 30, 30, 30), CGRectMake(1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3)},
        {UIEdgeInsetsMake(0, 3, 0, 0), CGRectMake(2.0 / 3, 0, 1.0 / 3, 1)},
        {UIEdgeInsetsMake(-4, -4, 0, 0), CGRectMake(0, 0, 1, 1)},
    };
    for (const auto& c : cases) {
        Ref<UIImage> image = framedSquare(3, 1)->resizableImageWithCapInsets(c.caps);
        const CGRect centre = image->stretchedUnitRect();
        SCOPED_TRACE(testing::Message() << c.caps.left << " " << c.caps.right);
        EXPECT_NEAR(centre.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(centre.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(centre.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(centre.size.height, c.expected.size.height, 1e-9);
    }
    // The same oversized caps, now drawn: they must act like caps of 1, with blue in the last
    // corner and red in the middle.
    Ref<UIImage> overCapped = framedSquare(3, 1)->resizableImageWithCapInsets(UIEdgeInsetsMake(30, 30, 30, 30));
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(30, 20), true, 1);
    overCapped->drawInRect(CGRectMake(0, 0, 30, 20));
    Ref<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    expectColour(pixelAt(drawn.get(), 29, 19), 0, 0, 255);
    expectColour(pixelAt(drawn.get(), 15, 10), 255, 0, 0);
}

// A row of red, green and blue pixels, as stored, shown turned by each orientation; the caps
// (in the shown image's terms) keep the turned ends and stretch the green between them.
TEST(UIImage, DrawsTurnedByItsOrientationWithCapsOnTheShownSides) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 1), true, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    const Ref<UIColor> colours[] = {UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor()};
    for (int i = 0; i < 3; ++i) {
        colours[i]->setFill();
        CGContextFillRect(context, CGRectMake(i, 0, 1, 1));
    }
    Ref<UIImage> row = UIGraphicsGetImageFromCurrentImageContext();
    // Only the bitmap is kept, so each case below can wrap the same pixels in another orientation.
    Ref<CGImage> stored = row->CGImage();
    UIGraphicsEndImageContext();
    // The enumerators index the rows of rgb, so both must stay in the same order.
    enum Colour { Red, Green, Blue };
    const int rgb[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The uncapped cases are drawn at the image's natural size and test the turn alone. The capped
    // ones are drawn 6 long, which keeps one pixel at each end and gives green the other 4. Turned
    // left, the stored right end comes to the top, so the column reads from blue down to red.
    const struct {
        UIImageOrientation orientation;
        bool capped;
        CGSize drawn;
        // The colours along the drawn row (or column, when the image stands upright).
        std::vector<Colour> along;
    } cases[] = {
        {UIImageOrientationUp, false, CGSizeMake(3, 1), {Red, Green, Blue}},
        {UIImageOrientationDown, false, CGSizeMake(3, 1), {Blue, Green, Red}},
        {UIImageOrientationLeft, false, CGSizeMake(1, 3), {Blue, Green, Red}},
        {UIImageOrientationRight, false, CGSizeMake(1, 3), {Red, Green, Blue}},
        {UIImageOrientationUp, true, CGSizeMake(6, 1), {Red, Green, Green, Green, Green, Blue}},
        {UIImageOrientationDown, true, CGSizeMake(6, 1), {Blue, Green, Green, Green, Green, Red}},
        {UIImageOrientationLeft, true, CGSizeMake(1, 6), {Blue, Green, Green, Green, Green, Red}},
        {UIImageOrientationRight, true, CGSizeMake(1, 6), {Red, Green, Green, Green, Green, Blue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << int(c.orientation) << (c.capped ? " capped" : ""));
        Ref<UIImage> image = UIImage::imageWithCGImage_scale_orientation(stored.get(), 1, c.orientation);
        if (c.capped) {
            // Caps belong to the image as shown: on a standing image they go on top and bottom, on
            // a lying one on left and right, although the stored row lies flat either way.
            const bool upright = c.drawn.height > 1;
            image = image->resizableImageWithCapInsets(upright ? UIEdgeInsetsMake(1, 0, 1, 0) : UIEdgeInsetsMake(0, 1, 0, 1));
        }
        UIGraphicsBeginImageContextWithOptions(c.drawn, true, 1);
        image->drawInRect(CGRectMake(0, 0, c.drawn.width, c.drawn.height));
        Ref<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        for (size_t i = 0; i < c.along.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "pixel " << i);
            const bool upright = c.drawn.height > 1;
            const int* expected = rgb[c.along[i]];
            expectColour(pixelAt(drawn.get(), upright ? 0 : i, upright ? i : 0), expected[0], expected[1], expected[2]);
        }
    }
}

TEST(UIImage, EncodesAsPNGAndJPEGThatReadBack) {
    Ref<UIImage> square = framedSquare(40, 1);
    Ref<NSData> png = UIImagePNGRepresentation(square.get());
    ASSERT_TRUE(png);
    Ref<UIImage> back = UIImage::imageWithData(png.get());
    ASSERT_TRUE(back);
    // PNG keeps pixels exactly, so even the one-pixel frame must come back blue.
    expectColour(pixelAt(back.get(), 0, 0), 0, 0, 255);
    expectColour(pixelAt(back.get(), 20, 20), 255, 0, 0);
    Ref<NSData> rough = UIImageJPEGRepresentation(square.get(), 0.1);
    Ref<NSData> fine = UIImageJPEGRepresentation(square.get(), 0.9);
    ASSERT_TRUE(rough && fine);
    // JPEG loses detail, so its colours are not compared: the lower quality only has to give fewer
    // bytes, and the better result has to decode.
    EXPECT_LT(rough->length(), fine->length());
    EXPECT_TRUE(UIImage::imageWithData(fine.get()));
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr));
}

TEST(UIImage, FindsNamedImagesForTheScreenScaleAndAnswersNullForMissingOnes) {
    std::filesystem::path folder = std::filesystem::path(NSTemporaryDirectory()->UTF8String()) / "named-images";
    std::filesystem::create_directories(folder);
    // The lambda returns nothing, as ASSERT_TRUE requires; a failed write leaves only the lambda,
    // not the test.
    auto write = [&](const char* name, CGFloat points, CGFloat scale) {
        Ref<NSData> data = UIImagePNGRepresentation(framedSquare(points, scale).get());
        ASSERT_TRUE(data->writeToFile_options_error(NSString::stringWithUTF8String((folder / name).string()).get(), 0, nullptr));
    };
    // The files hold 3, 6 and 8 pixels a side, so the size in points shows whether the scale was
    // read from the file name.
    write("dot.png", 3, 1);
    write("dot@2x.png", 3, 2);
    write("only@2x.png", 4, 2);
    NSBundle* previous = NSBundle::mainBundle();
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(folder.string()).get()).get());

    Ref<UIImage> dot = UIImage::imageNamed(NS("dot"));
    ASSERT_TRUE(dot);
    // At the default scale the plain file wins although the "@2x" one exists as well.
    EXPECT_EQ(dot->scale(), 1);
    // Pointers are compared, so the second call must give back the very same object.
    EXPECT_EQ(UIImage::imageNamed(NS("dot.png")), UIImage::imageNamed(NS("dot.png"))) << "kept once loaded";
    Ref<UIImage> only = UIImage::imageNamed(NS("only"));
    ASSERT_TRUE(only);
    // No plain "only.png" exists, so the lookup falls back to the "@2x" file: 8 pixels at scale 2
    // make 4 points.
    EXPECT_EQ(only->scale(), 2);
    EXPECT_EQ(only->size().width, 4);
    EXPECT_EQ(UIImage::imageNamed(NS("missing")), nullptr);

    ASSERT_TRUE(UIDeviceProfile::shared().setScale(2));
    // Needed after the scale change: the cache still holds the scale 1 picture under "dot" and
    // would return it.
    UIImage::purgeNamedImages();
    Ref<UIImage> sharp = UIImage::imageNamed(NS("dot"));
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->scale(), 2);
    // The 6 pixels of the "@2x" file at scale 2 still measure 3 points: the image gets sharper,
    // not larger.
    EXPECT_EQ(sharp->size().width, 3);
    // The device profile and the cache outlive this test, so later tests would otherwise see scale
    // 2 and pictures from the temporary folder.
    UIDeviceProfile::shared().reset();
    UIImage::purgeNamedImages();
    NSBundle::setMainBundle(previous);
}

TEST(UIImage, WritesPDFPagesFlippedAsUIKitDraws) {
    auto data = NSMutableData::data();
    UIGraphicsBeginPDFContextToData(data.get(), CGRectMake(0, 0, 200, 100), nullptr);
    for (int page = 0; page < 2; ++page) {
        UIGraphicsBeginPDFPage();
        UIColor::redColor()->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 50, 10));
    }
    UIGraphicsEndPDFContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    // The length is passed on because PDF data may hold zero bytes, which would end a plain C
    // string early.
    const std::string text(reinterpret_cast<const char*>(data->bytes()), data->length());
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix; the page count below must equal the two pages begun.
    EXPECT_EQ(text.rfind("%PDF", 0), 0u);
    EXPECT_NE(text.find("/Count 2"), std::string::npos);
}

}  // namespace

namespace {

// A 2 by 2 point image whose top row is red and bottom row blue, drawn at the scale.
Ref<UIImage> redOverBlue(CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 2), true, scale);
    UIColor::redColor()->setFill();
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 2, 1));
    UIColor::blueColor()->setFill();
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 1, 2, 1));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

}

// The pattern tiles the image upright from the top-left corner, at the context's scale.
TEST(UIColorPatternTest, RepeatsTheImageUpright) {
    // At both scales the 2 by 2 point tile repeats three times each way over 6 points, so the red
    // rows start at points 0, 2 and 4 with blue one point below. An upside-down tile would swap
    // the two colours.
    for (CGFloat scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Ref<UIColor> pattern = UIColor::colorWithPatternImage(redOverBlue(scale).get());
        ASSERT_NE(pattern, nullptr);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(6, 6), true, scale);
        pattern->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 6, 6));
        Ref<UIImage> filled = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        // Pixels are read by index, so points are scaled first: point 3 is pixel 3 at scale 1 and
        // pixel 6 at scale 2, inside the second tile across.
        const auto px = [scale](CGFloat points) { return size_t(points * scale); };
        for (CGFloat row : {0.0, 2.0, 4.0}) {
            expectColour(pixelAt(filled.get(), px(3), px(row)), 255, 0, 0);
            expectColour(pixelAt(filled.get(), px(3), px(row + 1)), 0, 0, 255);
        }
    }
    EXPECT_EQ(UIColor::colorWithPatternImage(nullptr), nullptr);
}

TEST(UIColorTest, HueSaturationBrightnessGiveTheRGBComponents) {
    struct Case {
        CGFloat h, s, v, a;
        CGFloat rgba[4];
    };
    // Hue 1 comes round to red like hue 0, and saturation 0 gives a grey of the brightness
    // whatever the hue. For 0.5, 0.5, 0.8 the lowest component is 0.8 * (1 - 0.5) = 0.4. The
    // values out of range must give the same as 0, 1, 1, 1: opaque red.
    const Case cases[] = {
        {0, 1, 1, 1, {1, 0, 0, 1}},          {1.0 / 3, 1, 1, 1, {0, 1, 0, 1}}, {2.0 / 3, 1, 1, 0.5, {0, 0, 1, 0.5}},
        {1, 1, 1, 1, {1, 0, 0, 1}},          {0.5, 0.5, 0.8, 1, {0.4, 0.8, 0.8, 1}},
        {0.25, 0, 0.6, 1, {0.6, 0.6, 0.6, 1}}, {-1, 2, 3, 4, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.v << " " << c.a);
        CGFloat rgba[4];
        UIColor::colorWithHue_saturation_brightness_alpha(c.h, c.s, c.v, c.a)->CGColor()->getRGBA(rgba);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rgba[i], c.rgba[i], 1e-9) << i;
    }
}
