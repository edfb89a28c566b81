/*
 * Draws into small bitmaps through the context's calls and compares single pixels with values
 * worked out by hand, from a formula, or by painting with Cairo directly. User space has y upwards
 * while bitmap rows count from the top, so in a bitmap 4 high the unit square at the origin is row
 * 3. Expected colours are premultiplied bytes. Each test makes its own bitmaps, so no drawing
 * state passes between tests; the small helpers near the top convert and compare colours, and
 * later ones build images and patterns for the tests that follow them.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/NSArray.h"

namespace {

using vorn_test::RGBA;
using vorn_test::RGBABitmap;

// A tolerance of 1 allows for rounding a component to a byte. Tests that go through several
// roundings or a blur pass a larger one, and exact copies pass 0.
void expectPixel(RGBA actual, RGBA expected, int tolerance = 1) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// Premultiplied components in 0...1.
struct Premultiplied {
    double r, g, b, a;
};

// Colour is scaled by alpha: (1, 0.4, 0, 0.6) becomes (0.6, 0.24, 0, 0.6).
Premultiplied premultiply(double r, double g, double b, double a) { return {r * a, g * a, b * a, a}; }

RGBA bytes(Premultiplied p) {
    // Clamped first, as a formula may leave the range by a rounding error, then rounded to the
    // nearest level: 0.5 gives 127.5 and so 128.
    auto level = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {level(p.r), level(p.g), level(p.b), level(p.a)};
}

TEST(CGContext, DeviceSpaceStartsAtTheBottomLeftWithYUp) {
    RGBABitmap bitmap(4, 4);
    CGContextSetRGBFillColor(bitmap.context(), 1, 0, 0, 1);
    // The unit square at the origin covers the bottom-left pixel, which is column 0 of row 3.
    CGContextFillRect(bitmap.context(), CGRectMake(0, 0, 1, 1));
    expectPixel(bitmap.at(0, 3), {255, 0, 0, 255});
    expectPixel(bitmap.at(0, 0), {0, 0, 0, 0});

    // A flipped space, as a window's drawing uses, puts the origin at the top.
    CGContextTranslateCTM(bitmap.context(), 0, 4);
    // After the translation and this flip a user point (x, y) lands on device (x, 4 - y). The
    // square at (3, 0) then spans device y 3 to 4, the top row, and the point (1, 1) converts to
    // (1, 3).
    CGContextScaleCTM(bitmap.context(), 1, -1);
    CGContextSetRGBFillColor(bitmap.context(), 0, 0, 1, 1);
    CGContextFillRect(bitmap.context(), CGRectMake(3, 0, 1, 1));
    expectPixel(bitmap.at(3, 0), {0, 0, 255, 255});
    CGPoint device = CGContextConvertPointToDeviceSpace(bitmap.context(), CGPointMake(1, 1));
    EXPECT_EQ(device.x, 1);
    EXPECT_EQ(device.y, 3);
}

// Each mode over a destination at sampled pixels inside the painted square, against the
// compositing formulas on premultiplied colour.
TEST(CGContext, BlendModesFollowTheCompositingFormulas) {
    using Formula = Premultiplied (*)(Premultiplied s, Premultiplied d);
    // The formula takes premultiplied source and destination and gives the premultiplied result,
    // so a new blend mode needs only another row in the table.
    struct Case {
        CGBlendMode mode;
        Formula formula;
    };
    // Applies one formula to each channel. For alpha, the alphas are passed in the place of the
    // colours too, so the same expression gives the resulting alpha: normal yields sa + da * (1 -
    // sa).
    auto each = [](Premultiplied s, Premultiplied d, double (*f)(double sc, double sa, double dc, double da)) {
        return Premultiplied{f(s.r, s.a, d.r, d.a), f(s.g, s.a, d.g, d.a), f(s.b, s.a, d.b, d.a), f(s.a, s.a, d.a, d.a)};
    };
    // The table's lambdas must convert to plain function pointers, so they cannot capture. A
    // static can be named inside them without a capture.
    static auto eachStatic = each;
    const Case cases[] = {
        {kCGBlendModeNormal, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double sc, double sa, double dc, double) { return sc + dc * (1 - sa); });
         }},
        {kCGBlendModeCopy, [](Premultiplied s, Premultiplied) { return s; }},
        {kCGBlendModeClear, [](Premultiplied, Premultiplied) { return Premultiplied{0, 0, 0, 0}; }},
        {kCGBlendModeSourceIn, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double sc, double, double, double da) { return sc * da; });
         }},
        {kCGBlendModeSourceOut, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double sc, double, double, double da) { return sc * (1 - da); });
         }},
        {kCGBlendModeDestinationIn, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double, double sa, double dc, double) { return dc * sa; });
         }},
        {kCGBlendModeDestinationAtop, [](Premultiplied s, Premultiplied d) {
             // For alpha this comes to sa * (1 - da) + da * sa, which is sa: the source's shape
             // decides what remains.
             return eachStatic(s, d, [](double sc, double sa, double dc, double da) {
                 return sc * (1 - da) + dc * sa;
             });
         }},
        {kCGBlendModeSourceAtop, [](Premultiplied s, Premultiplied d) {
             // Here the alpha works out as da, so painting never changes the destination's
             // coverage.
             return eachStatic(s, d, [](double sc, double sa, double dc, double da) { return sc * da + dc * (1 - sa); });
         }},
        {kCGBlendModeDestinationOver, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double sc, double, double dc, double da) { return sc * (1 - da) + dc; });
         }},
        {kCGBlendModeDestinationOut, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double, double sa, double dc, double) { return dc * (1 - sa); });
         }},
        {kCGBlendModeXOR, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double sc, double sa, double dc, double da) {
                 return sc * (1 - da) + dc * (1 - sa);
             });
         }},
        {kCGBlendModePlusLighter, [](Premultiplied s, Premultiplied d) {
             // The sum is limited to 1: with alphas 0.6 and 0.8 it would otherwise reach 1.4.
             return eachStatic(s, d, [](double sc, double, double dc, double) { return std::min(1.0, sc + dc); });
         }},
        {kCGBlendModeMultiply, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double sc, double sa, double dc, double da) {
                 // For alphas 0.6 and 0.8 this gives 0.48 + 0.12 + 0.32 = 0.92, the same alpha as
                 // the normal blend and as screen below.
                 return sc * dc + sc * (1 - da) + dc * (1 - sa);
             });
         }},
        {kCGBlendModeScreen, [](Premultiplied s, Premultiplied d) {
             return eachStatic(s, d, [](double sc, double, double dc, double) { return sc + dc - sc * dc; });
         }},
    };
    // Not premultiplied, as CGContextSetRGBFillColor takes it; premultiply is applied only where
    // the expected value is computed.
    const double source[4] = {1.0, 0.4, 0.0, 0.6};
    // The normal blend on premultiplied colours, used to predict how a finished group lands on the
    // bitmap.
    auto over = [](Premultiplied s, Premultiplied d) {
        return Premultiplied{s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
    };
    auto stored = [](RGBA p) { return Premultiplied{p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0}; };
    // Straight onto the bitmap, and inside a transparency layer, whose group the mode then works in
    // before the group goes over the bitmap.
    for (bool inLayer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "blend mode " << c.mode << (inLayer ? " in a layer" : ""));
            RGBABitmap bitmap(8, 8);
            CGContextRef context = bitmap.context();
            auto fillDestination = [&] {
                // Copy replaces whatever is there, so the destination does not depend on earlier
                // contents. Premultiplied it is (0.16, 0.48, 0.8, 0.8), stored as 41, 122, 204,
                // 204.
                CGContextSetBlendMode(context, kCGBlendModeCopy);
                CGContextSetRGBFillColor(context, 0.2, 0.6, 1.0, 0.8);
                CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
            };
            fillDestination();
            // What the destination holds is itself rounded to bytes.
            Premultiplied d = stored(bitmap.at(0, 0));
            if (inLayer) {
                // The fill above left copy in force. The expected values have the group go over
                // the bitmap normally, so the mode is put back before the layer begins.
                CGContextSetBlendMode(context, kCGBlendModeNormal);
                CGContextBeginTransparencyLayer(context, nullptr);
                // The group starts clear, so the destination is painted again inside it; otherwise
                // the mode would have nothing to work on.
                fillDestination();
            }
            CGContextSetBlendMode(context, c.mode);
            CGContextSetRGBFillColor(context, source[0], source[1], source[2], source[3]);
            // Covers columns and rows 2 to 5, which leaves a border where the mode must have no
            // effect.
            CGContextFillRect(context, CGRectMake(2, 2, 4, 4));
            if (inLayer)
                CGContextEndTransparencyLayer(context);
            Premultiplied inside = c.formula(premultiply(source[0], source[1], source[2], source[3]), d);
            Premultiplied outside = d;
            // The bitmap still holds d under the layer, so the group's result goes over it.
            // Outside the square that is d over d, with alpha 0.8 + 0.8 * 0.2 = 0.96.
            if (inLayer)
                inside = over(inside, d), outside = over(d, d);
            // The wider tolerance takes in the rounding of the source, the destination and, in a
            // layer, the group.
            expectPixel(bitmap.at(3, 3), bytes(inside), 3);
            expectPixel(bitmap.at(5, 4), bytes(inside), 3);
            // The mode acts only where the square is drawn.
            expectPixel(bitmap.at(0, 7), bytes(outside), 2);
            expectPixel(bitmap.at(7, 0), bytes(outside), 2);
        }
    }
}

TEST(CGContext, AlphaAndTransparencyLayersCompositeAsAGroup) {
    RGBABitmap bitmap(10, 4);
    CGContextRef context = bitmap.context();
    // Two overlapping squares at half alpha: the overlap is darker.
    CGContextSetAlpha(context, 0.5);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 3, 4));
    CGContextFillRect(context, CGRectMake(1, 0, 3, 4));
    expectPixel(bitmap.at(0, 1), {0, 0, 128, 128});
    expectPixel(bitmap.at(2, 1), {0, 0, 191, 191});
    // In a layer the same two squares are one shape, composited once at half alpha.
    CGContextBeginTransparencyLayer(context, nullptr);
    // The layer keeps the transform, so the coordinates used inside it mean the same as outside.
    EXPECT_EQ(CGContextGetCTM(context).a, 1);
    CGContextFillRect(context, CGRectMake(5, 0, 3, 4));
    CGContextFillRect(context, CGRectMake(6, 0, 3, 4));
    CGContextEndTransparencyLayer(context);
    // The squares cover columns 5 to 7 and 6 to 8. Column 7 lies in both and still reads 128: the
    // half alpha is applied to the finished group and not to each fill inside it.
    expectPixel(bitmap.at(5, 1), {0, 0, 128, 128});
    expectPixel(bitmap.at(7, 1), {0, 0, 128, 128});
}

// A shadowed layer is worked out only over its own bounds, wherever those lie in the device,
// and its shadow (sharp or blurred) still falls beyond them: pixel for pixel where the same
// square drawn with the shadow and no layer puts it.
TEST(CGContext, ShadowedTransparencyLayersCastTheirShadowBeyondTheirBounds) {
    const CGFloat black[] = {0, 0, 0, 1};
    for (CGFloat blur : {0.0, 2.0}) {
        SCOPED_TRACE(blur);
        const CGRect square = CGRectMake(5, 5, 10, 10);  // device x 15...25, rows from top 20...30
        // The same drawing with and without the layer. The layer's rectangle is exactly the
        // square, so all of the shadow that shows lies outside the bounds given. The shadow is set
        // before the layer begins and so belongs to the group.
        auto draw = [&](RGBABitmap& bitmap, bool inLayer) {
            CGContextRef context = bitmap.context();
            CGContextTranslateCTM(context, 10, 5);
            CGContextSetShadowWithColor(context, CGSizeMake(6, -6), blur,
                                        CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), black).get());
            if (inLayer)
                CGContextBeginTransparencyLayerWithRect(context, square, nullptr);
            CGContextSetRGBFillColor(context, 1, 0, 0, 1);
            CGContextFillRect(context, square);
            if (inLayer)
                CGContextEndTransparencyLayer(context);
        };
        RGBABitmap bitmap(40, 40), withoutLayer(40, 40);
        draw(bitmap, true);
        draw(withoutLayer, false);
        expectPixel(bitmap.at(20, 25), {255, 0, 0, 255});
        // The shadow covers x 21 to 31 and rows 26 to 36, so this pixel is in the shadow but clear
        // of the square. A blur lightens it towards the corner, hence the wide tolerance.
        expectPixel(bitmap.at(28, 33), {0, 0, 0, 255}, blur > 0 ? 40 : 1);  // 6 right and 6 down
        expectPixel(bitmap.at(10, 25), {0, 0, 0, 0});
        expectPixel(bitmap.at(20, 15), {0, 0, 0, 0});
        // No tolerance here: going through the layer must not shift or round even one pixel
        // differently from drawing directly.
        for (size_t y = 0; y < 40; ++y)
            for (size_t x = 0; x < 40; ++x)
                expectPixel(bitmap.at(x, y), withoutLayer.at(x, y), 0);
    }
}

TEST(CGContext, SaveAndRestoreKeepColourTransformAndClipButNotThePath) {
    RGBABitmap bitmap(4, 4);
    CGContextRef context = bitmap.context();
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, 0, 1, 0, 1);
    CGContextTranslateCTM(context, 2, 0);
    // Under the translation this lets through only the pixel at column 2 of the bottom row, so a
    // clip that survived the restore would show in the fill below.
    CGContextClipToRect(context, CGRectMake(0, 0, 1, 1));
    // The path is built between the save and the restore to show that restoring does not bring
    // back the path of the time of saving.
    CGContextMoveToPoint(context, 0, 0);
    CGContextAddLineToPoint(context, 2, 2);
    CGContextRestoreGState(context);
    CGContextRestoreGState(context);  // unmatched: no effect
    EXPECT_FALSE(CGContextIsPathEmpty(context));
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(context)));
    CGContextBeginPath(context);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 4));
    // Red at the top right shows three things undone at once: the green colour, the translation
    // and the one-pixel clip.
    expectPixel(bitmap.at(3, 0), {255, 0, 0, 255});
    // Painting uses up the path, so the fill leaves nothing for the next one.
    EXPECT_TRUE(CGContextIsPathEmpty(context));
}

TEST(CGContext, FillRulesAndClipsDecideWhatIsInside) {
    RGBABitmap bitmap(12, 12);
    CGContextRef context = bitmap.context();
    // Two nested squares the same way round: even-odd leaves a hole, non-zero does not.
    auto nested = [&](CGFloat x) {
        CGContextAddRect(context, CGRectMake(x, 0, 6, 6));
        CGContextAddRect(context, CGRectMake(x + 2, 2, 2, 2));
    };
    nested(0);
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    CGContextEOFillPath(context);
    // The even-odd fill has consumed the first pair, so this path holds only the second, at
    // columns 6 to 11. Its inner square is wound the same way, so the non-zero count there is 2
    // and column 9 is filled.
    nested(6);
    CGContextFillPath(context);
    expectPixel(bitmap.at(3, 8), {0, 0, 0, 0});
    expectPixel(bitmap.at(1, 8), {0, 0, 0, 255});
    expectPixel(bitmap.at(9, 8), {0, 0, 0, 255});

    // An even-odd clip of the same ring lets paint through only around the hole.
    CGContextSaveGState(context);
    CGContextAddRect(context, CGRectMake(0, 6, 6, 6));
    CGContextAddRect(context, CGRectMake(2, 8, 2, 2));
    CGContextEOClip(context);
    // The box bounds the clip's outer edge and says nothing about the hole inside it.
    CGRect clipBox = CGContextGetClipBoundingBox(context);
    EXPECT_TRUE(CGRectEqualToRect(clipBox, CGRectMake(0, 6, 6, 6)));
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    // Fills far beyond the clip, so the samples below tell the clip's shape: (3, 3) is in the
    // hole, (1, 1) in the ring and (8, 1) to the right of it.
    CGContextFillRect(context, CGRectMake(0, 0, 12, 12));
    CGContextRestoreGState(context);
    expectPixel(bitmap.at(3, 3), {0, 0, 0, 0});
    expectPixel(bitmap.at(1, 1), {255, 255, 255, 255});
    expectPixel(bitmap.at(8, 1), {0, 0, 0, 0});
}

TEST(CGContext, ClippingToAMaskScalesPaintByTheMaskCoverage) {
    // A 2x1 gray mask, black then white, and a 1-bit image mask that masks out its set bit.
    const uint8_t grayLevels[] = {0, 255};
    Ref<CGDataProvider> grayBytes = CGDataProviderCreateWithCFData(NSData::dataWithBytes_length(grayLevels, 2).get());
    Ref<CGImage> gray = CGImageCreate(2, 1, 8, 8, 2, CGColorSpaceCreateDeviceGray().get(), kCGImageAlphaNone,
                                      grayBytes.get(), nullptr, false, kCGRenderingIntentDefault);
    // The highest bit is the leftmost pixel. It is set and so masks out, while the clear bit
    // beside it lets paint through; both masks therefore ask for the same picture.
    const uint8_t bits[] = {0x80};
    Ref<CGDataProvider> maskBytes = CGDataProviderCreateWithCFData(NSData::dataWithBytes_length(bits, 1).get());
    Ref<CGImage> mask = CGImageMaskCreate(2, 1, 1, 1, 1, maskBytes.get(), nullptr, false);
    ASSERT_TRUE(gray && mask);

    for (CGImageRef image : {gray.get(), mask.get()}) {
        SCOPED_TRACE(CGImageIsMask(image) ? "image mask" : "gray image");
        RGBABitmap bitmap(6, 2);
        CGContextRef context = bitmap.context();
        // Two mask pixels are stretched over four columns. Columns 0 and 3 are sampled because
        // smoothing mixes the two levels only near the middle.
        CGContextClipToMask(context, CGRectMake(0, 0, 4, 2), image);
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 6, 2));
        // Both block the left half of the rectangle; nothing reaches outside it.
        expectPixel(bitmap.at(0, 0), {0, 0, 0, 0});
        expectPixel(bitmap.at(3, 1), {255, 0, 0, 255});
        // The fill reaches column 5 but the mask's rectangle ends at 4, and beyond it nothing
        // passes.
        expectPixel(bitmap.at(5, 0), {0, 0, 0, 0});
    }
}

TEST(CGContext, ShadowsFallUnderTheShapeAtTheirDeviceOffset) {
    RGBABitmap bitmap(40, 40);
    CGContextRef context = bitmap.context();
    // A scaled space: the offset and blur are in device pixels all the same.
    CGContextScaleCTM(context, 2, 2);
    const CGFloat black[] = {0, 0, 0, 1};
    // The shadow is expected at device x 16 to 26 and rows 14 to 24. Were the offset doubled by
    // the scale it would start at x 22, and the sample at (17, 23) would be clear.
    CGContextSetShadowWithColor(context, CGSizeMake(6, -4), 0, CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), black).get());
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(5, 10, 5, 5));  // device x 10...20, rows from top 10...20
    expectPixel(bitmap.at(12, 12), {255, 255, 255, 255});
    expectPixel(bitmap.at(24, 22), {0, 0, 0, 255});  // 6 right and 4 down in device space
    expectPixel(bitmap.at(17, 23), {0, 0, 0, 255});
    expectPixel(bitmap.at(12, 25), {0, 0, 0, 0});

    // Blurred, the shadow's edge fades across the blur with half coverage at the edge itself.
    RGBABitmap blurred(60, 20);
    context = blurred.context();
    CGContextSetShadowWithColor(context, CGSizeMake(0, -40), 8, CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), black).get());
    // Moved down by 40, the shadow spans y -10 to 30, so its top and bottom edges are 10 pixels
    // off the bitmap and only its right edge, at x = 30, fades within view.
    CGContextFillRect(context, CGRectMake(-40, 30, 70, 40));  // above the bitmap: only the shadow shows
    EXPECT_EQ(blurred.at(5, 10).a, 255);
    // The centre of pixel 30 is half a pixel past the edge, so the coverage is a little under one
    // half; the tolerance leaves room for the shape of the blur.
    EXPECT_NEAR(blurred.at(30, 10).a, 128, 20);
    EXPECT_EQ(blurred.at(55, 10).a, 0);
    // The fade must fall steadily through the edge: more at 26, less at 34.
    EXPECT_LT(blurred.at(34, 10).a, blurred.at(30, 10).a);
    EXPECT_GT(blurred.at(26, 10).a, blurred.at(30, 10).a);
}

TEST(CGContext, ShadowsOfShapesOutsideTheClipStillFallInsideIt) {
    // An inner shadow: clip to a square, fill a frame around it with a shadow cast inwards.
    RGBABitmap bitmap(30, 30);
    CGContextRef context = bitmap.context();
    // The clip is exactly the frame's hole, so none of the frame's own fill can show, only the
    // shadow it casts.
    CGContextClipToRect(context, CGRectMake(10, 10, 10, 10));
    // The temporary array lives to the end of the statement, long enough for the colour to be made
    // from it. Its two numbers are gray and alpha.
    CGContextSetShadowWithColor(context, CGSizeMake(0, -3), 0,
                                CGColorCreate(CGColorSpaceCreateDeviceGray().get(), std::array<CGFloat, 2>{0, 1}.data()).get());
    CGContextAddRect(context, CGRectMake(0, 0, 30, 30));
    CGContextAddRect(context, CGRectMake(10, 10, 10, 10));
    // Even-odd leaves the inner square empty. Shifted 3 down, the frame's upper part covers rows
    // 10 to 12 of the clipped square: row 11 is black and row 14 is still clear.
    CGContextEOFillPath(context);
    expectPixel(bitmap.at(15, 11), {0, 0, 0, 255});   // the top three rows of the square
    expectPixel(bitmap.at(15, 14), {0, 0, 0, 0});
    expectPixel(bitmap.at(5, 5), {0, 0, 0, 0});       // outside the clip nothing at all
}

TEST(CGContext, GradientsBlendBetweenStopsAndExtendOnlyWhenAsked) {
    const CGFloat components[] = {1, 0, 0, 1, 0, 0, 1, 1};
    const CGFloat locations[] = {0, 1};
    Ref<CGGradient> gradient =
        CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB().get(), components, locations, 2);
    // The two flags say whether the colour of the first or last stop is expected beyond its end of
    // the axis.
    struct Case {
        uint32_t options;
        bool before, after;
    };
    const Case cases[] = {{0, false, false},
                          {kCGGradientDrawsBeforeStartLocation, true, false},
                          {kCGGradientDrawsAfterEndLocation, false, true},
                          {kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options);
        RGBABitmap bitmap(100, 2);
        CGContextDrawLinearGradient(bitmap.context(), gradient.get(), CGPointMake(20, 0), CGPointMake(80, 0), c.options);
        // Pixel centres: x + 0.5 lies at t = (x + 0.5 - 20) / 60.
        for (int x : {20, 35, 50, 65, 79}) {
            // Pixel 50 gives t = 30.5 / 60, about 0.51, so nearly equal parts of red and blue.
            // Both stops are opaque, so alpha stays 1.
            double t = (x + 0.5 - 20) / 60;
            expectPixel(bitmap.at(size_t(x), 0), bytes({1 - t, 0, t, 1}), 2);
        }
        // Pixels 5 and 95 lie outside the axis from 20 to 80. Without the matching option they
        // must be left clear.
        expectPixel(bitmap.at(5, 0), c.before ? RGBA{255, 0, 0, 255} : RGBA{0, 0, 0, 0});
        expectPixel(bitmap.at(95, 0), c.after ? RGBA{0, 0, 255, 255} : RGBA{0, 0, 0, 0});
    }

    RGBABitmap radial(40, 40);
    CGContextDrawRadialGradient(radial.context(), gradient.get(), CGPointMake(20, 20), 0, CGPointMake(20, 20), 10, 0);
    // Row 19 has its centre at y = 20.5, so the pixel is hypot(4.5, 0.5), about 4.53, from the
    // centre of the circles. With a radius of 10 that is t = 0.45.
    expectPixel(radial.at(24, 19), bytes({1 - 4.5 / 10 * 0 - std::hypot(4.5, 0.5) / 10, 0, std::hypot(4.5, 0.5) / 10, 1}), 3);
    // This centre is 15.5 to the right, beyond the outer radius, and no option extends the colour
    // there.
    expectPixel(radial.at(35, 20), {0, 0, 0, 0});
}

TEST(CGContext, ShadingsSampleTheirFunction) {
    // One input, the position along the axis, and two outputs, gray and alpha.
    CGFunctionCallbacks callbacks{0,
                                  [](void*, const CGFloat* in, CGFloat* out) {
                                      out[0] = in[0] * in[0];  // a curve no two-stop gradient draws
                                      out[1] = 1;
                                  },
                                  nullptr};
    // Pairs of lower and upper limits: one pair for the input and one for each of the two outputs.
    const CGFloat domain[] = {0, 1}, range[] = {0, 1, 0, 1};
    Ref<CGFunction> function = CGFunctionCreate(nullptr, 1, domain, 2, range, &callbacks);
    Ref<CGShading> shading = CGShadingCreateAxial(CGColorSpaceCreateDeviceGray().get(), CGPointMake(0, 0),
                                                  CGPointMake(100, 0), function.get(), false, false);
    RGBABitmap bitmap(100, 1);
    CGContextDrawShading(bitmap.context(), shading.get());
    for (int x : {10, 50, 90}) {
        // At pixel 50 t is 0.505 and the level 0.255, or 65. A straight blend from black to white
        // would give about 129, so sampling only the ends would fail here.
        double t = (x + 0.5) / 100, level = t * t;
        expectPixel(bitmap.at(size_t(x), 0), bytes({level, level, level, 1}), 2);
    }
}

TEST(CGContext, ImagesDrawUprightAndScaleWithTheChosenInterpolation) {
    // Two rows: red above blue.
    const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    Ref<CGDataProvider> provider = CGDataProviderCreateWithCFData(NSData::dataWithBytes_length(pixels, 16).get());
    Ref<CGImage> image = CGImageCreate(2, 2, 8, 32, 8, CGColorSpaceCreateDeviceRGB().get(),
                                       kCGImageAlphaPremultipliedLast, provider.get(), nullptr, true,
                                       kCGRenderingIntentDefault);
    ASSERT_TRUE(image);
    RGBABitmap bitmap(8, 8);
    CGContextSetInterpolationQuality(bitmap.context(), kCGInterpolationNone);
    // Each image pixel becomes a 4 by 4 block. With nearest sampling the change from red to blue
    // falls exactly between rows 3 and 4, so no tolerance is needed.
    CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, 8, 8), image.get());
    expectPixel(bitmap.at(0, 0), {255, 0, 0, 255}, 0);
    expectPixel(bitmap.at(7, 3), {255, 0, 0, 255}, 0);
    expectPixel(bitmap.at(0, 4), {0, 0, 255, 255}, 0);

    // Smooth scaling blends across the middle and keeps the outer edges clean.
    RGBABitmap smooth(8, 8);
    CGContextSetInterpolationQuality(smooth.context(), kCGInterpolationHigh);
    CGContextDrawImage(smooth.context(), CGRectMake(0, 0, 8, 8), image.get());
    // Row 3 is the last one above the middle: its centre is nearer the red row's but close enough
    // to the blue one to take some of it.
    RGBA middle = smooth.at(4, 3);
    EXPECT_GT(middle.b, 0);
    EXPECT_GT(middle.r, middle.b);
    // The corner stays pure red and opaque because the pattern is padded; smoothing against clear
    // surroundings would lower its alpha.
    expectPixel(smooth.at(0, 0), {255, 0, 0, 255}, 0);

    // An image of the bitmap comes back the same.
    Ref<CGImage> copy = CGBitmapContextCreateImage(bitmap.context());
    RGBABitmap again(8, 8);
    CGContextDrawImage(again.context(), CGRectMake(0, 0, 8, 8), copy.get());
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x)
            expectPixel(again.at(x, y), bitmap.at(x, y), 0);
    // Starting at 6 in an image 8 wide, a crop of 4 runs past the edge, so only the 2 columns that
    // exist are kept.
    Ref<CGImage> corner = CGImageCreateWithImageInRect(copy.get(), CGRectMake(6, 6, 4, 4));
    EXPECT_EQ(CGImageGetWidth(corner.get()), 2u);
}

// Rows are packed without padding, and the caller must give colours already multiplied by alpha.
// Interpolation is on, so the context's quality setting decides the filter.
Ref<CGImage> premultipliedRGBAImage(size_t width, size_t height, const std::vector<uint8_t>& pixels) {
    Ref<CGDataProvider> provider =
        CGDataProviderCreateWithCFData(NSData::dataWithBytes_length(pixels.data(), NSUInteger(pixels.size())).get());
    return CGImageCreate(width, height, 8, 32, width * 4, CGColorSpaceCreateDeviceRGB().get(),
                         kCGImageAlphaPremultipliedLast, provider.get(), nullptr, true, kCGRenderingIntentDefault);
}

TEST(CGContext, AMostlyClearImagePaintsWhatCairoPaintsOfAllOfIt) {
    // Three pixels across, twelve down: two coloured rows, the rest clear, so that only bands
    // around those rows need painting; stretched by fractions so that smoothing reaches across.
    constexpr size_t ImageWidth = 3, ImageHeight = 12, Width = 24, Height = 36;
    std::vector<uint8_t> pixels(ImageWidth * ImageHeight * 4, 0);
    // Rows 1 and 9 hold colour. With a row more on either side the bands are 0 to 3 and 8 to 11, 6
    // rows of 12, which is just few enough for the banded way: the image is painted whole only
    // when more than half remains.
    for (size_t x = 0; x < ImageWidth; ++x) {
        std::copy_n(std::array<uint8_t, 4>{200, 0, 0, 200}.begin(), 4, &pixels[(1 * ImageWidth + x) * 4]);
        std::copy_n(std::array<uint8_t, 4>{0, 100, 0, 100}.begin(), 4, &pixels[(9 * ImageWidth + x) * 4]);
    }
    Ref<CGImage> image = premultipliedRGBAImage(ImageWidth, ImageHeight, pixels);
    // The scales are 6.8 across and about 2.56 down. Both are at least 1, which the banded
    // painting requires.
    const CGRect rect = CGRectMake(1.3, 2.6, 20.4, 30.7);
    RGBABitmap bitmap(Width, Height);
    // An opaque background, so a seam or a missing row at a band's edge would show as a difference
    // in colour.
    CGContextSetRGBFillColor(bitmap.context(), 0.2, 0.5, 0.8, 1);
    CGContextFillRect(bitmap.context(), CGRectMake(0, 0, Width, Height));
    CGContextDrawImage(bitmap.context(), rect, image.get());

    // Cairo painting the whole image through the rectangle, placed as the context places it.
    cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(Width), int(Height));
    cairo_t* cr = cairo_create(expected);
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
    cairo_paint(cr);
    // This surface has y downwards, so the top of the rectangle is at 36 - 33.3 = 2.7. The image's
    // rows run downwards too, so the scale below needs no flip.
    cairo_translate(cr, rect.origin.x, double(Height) - CGRectGetMaxY(rect));
    cairo_scale(cr, rect.size.width / double(ImageWidth), rect.size.height / double(ImageHeight));
    // Set in the image's own pixels after the scaling, this is the same area as the rectangle. The
    // clip is needed because the padded pattern would otherwise colour the whole surface.
    cairo_rectangle(cr, 0, 0, double(ImageWidth), double(ImageHeight));
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->surface());
    // The filter the context picks at its default quality for an image that may be interpolated.
    // The filter and the padding must match the context's, or the edges would differ.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    // Drawing has to be flushed before the surface's bytes are read directly.
    cairo_surface_flush(expected);
    const uint8_t* data = cairo_image_surface_get_data(expected);
    for (size_t y = 0; y < Height; ++y)
        for (size_t x = 0; x < Width; ++x) {
            // The stride is in bytes and may be larger than the width needs, so the row is found
            // in bytes first and then read as words.
            const uint32_t word = reinterpret_cast<const uint32_t*>(data + y * size_t(cairo_image_surface_get_stride(expected)))[x];
            // An ARGB32 pixel is a native word with alpha in the top byte, so shifts give the
            // channels whatever the byte order.
            const RGBA want{int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF), int(word >> 24)};
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            // The two place the image through transforms composed in different orders.
            expectPixel(bitmap.at(x, y), want, 1);
        }
    // The data pointer belongs to the surface, so it is released only after the last comparison.
    cairo_surface_destroy(expected);
}

TEST(CGContext, AWhollyClearImageChangesTheDestinationOnlyUnderBlendsThatReplaceIt) {
    // Sixteen zero bytes: four pixels without colour or coverage.
    Ref<CGImage> clear = premultipliedRGBAImage(2, 2, std::vector<uint8_t>(16, 0));
    const struct {
        const char* what;
        CGBlendMode mode;
        RGBA expected;
    } cases[] = {
        {"normal", kCGBlendModeNormal, {51, 128, 204, 255}},
        {"copy", kCGBlendModeCopy, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        RGBABitmap bitmap(4, 4);
        CGContextSetRGBFillColor(bitmap.context(), 0.2, 0.5, 0.8, 1);
        CGContextFillRect(bitmap.context(), CGRectMake(0, 0, 4, 4));
        // Set only after the background is filled, so that the background is laid down the same
        // way in both cases.
        CGContextSetBlendMode(bitmap.context(), c.mode);
        CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, 4, 4), clear.get());
        SCOPED_TRACE(c.what);
        expectPixel(bitmap.at(1, 1), c.expected, 1);
    }
}

TEST(CGContext, BitmapsKeepTheirDeclaredLayout) {
    struct Case {
        const char* what;
        bool gray;
        uint32_t info;
        size_t bytesPerPixel;
        std::vector<int> expected;  // the bytes of a half-transparent orange pixel
    };
    // Orange (1, 0.5, 0) at alpha 0.5.
    const Case cases[] = {
        {"premultiplied RGBA", false, kCGImageAlphaPremultipliedLast, 4, {128, 64, 0, 128}},
        {"premultiplied ARGB", false, kCGImageAlphaPremultipliedFirst, 4, {128, 128, 64, 0}},
        {"premultiplied BGRA words", false, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, 4,
         {0, 64, 128, 128}},
        {"RGB skipping the last byte", false, kCGImageAlphaNoneSkipLast, 4, {128, 64, 0, 255}},
        {"gray", true, kCGImageAlphaNone, 1, {75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<CGColorSpace> space = c.gray ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
        // Four pixels and 16 guard bytes. The filler is neither clear nor any expected value, so
        // both unwritten pixels and writes past the end can be noticed.
        std::vector<uint8_t> memory(2 * 2 * c.bytesPerPixel + 16, 0xAB);
        {
            // The context lives only in this inner block, so its destruction comes before the
            // bytes are read below.
            Ref<CGContext> context = CGBitmapContextCreate(memory.data(), 2, 2, 8, 2 * c.bytesPerPixel, space.get(), c.info);
            ASSERT_TRUE(context);
            // The memory starts as filler, and the half-transparent fill would otherwise mix with
            // it.
            CGContextClearRect(context.get(), CGRectMake(0, 0, 2, 2));
            CGContextSetRGBFillColor(context.get(), 1, 0.5, 0, 0.5);
            // In a bitmap 2 high, y from 1 to 2 is the top row, so this pixel is the first in
            // memory.
            CGContextFillRect(context.get(), CGRectMake(0, 1, 1, 1));
            EXPECT_EQ(CGBitmapContextGetBitsPerPixel(context.get()), 8 * c.bytesPerPixel);
        }
        // Written into the caller's bytes by the time the context is gone, and nothing past them.
        for (size_t i = 0; i < c.bytesPerPixel; ++i)
            EXPECT_NEAR(memory[i], c.expected[i], 1) << "byte " << i;
        // The first byte after the four pixels must still be the filler.
        EXPECT_EQ(memory[4 * c.bytesPerPixel], 0xAB);
    }
    // Refused for 16 bits per component in this format.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 2, 2, 16, 0, CGColorSpaceCreateDeviceRGB().get(),
                                       kCGImageAlphaPremultipliedLast));
    // Refused because two pixels of 4 bytes need 8 bytes a row and only 4 are given.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 2, 2, 8, 4, CGColorSpaceCreateDeviceRGB().get(),
                                       kCGImageAlphaPremultipliedLast));
}

void drawChecker(void*, CGContextRef context) {
    // The callback sets its own colour, which goes with a coloured pattern; the fill supplies only
    // an alpha.
    CGContextSetRGBFillColor(context, 0, 1, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 2, 2));
}

// A 4-point cell with its lower left 2 points green, drawn by the callback.
Ref<CGPattern> checkerPattern(void* info, CGPatternDrawPatternCallback draw) {
    const CGPatternCallbacks callbacks{0, draw, nullptr};
    // The steps equal the cell's size, so the cells meet without gap or overlap. The flag after
    // the tiling marks the pattern as coloured.
    return CGPatternCreate(info, CGRectMake(0, 0, 4, 4), CGAffineTransformIdentity, 4, 4,
                           kCGPatternTilingConstantSpacing, true, &callbacks);
}

void fillWithPattern(CGContextRef context, CGPattern* pattern) {
    // The space comes first because CGContextSetFillPattern makes its colour in the current fill
    // space. It has no base space, as a coloured pattern needs none, and so the only component is
    // alpha.
    CGContextSetFillColorSpace(context, CGColorSpaceCreatePattern(nullptr).get());
    const CGFloat alpha = 1;
    CGContextSetFillPattern(context, pattern, &alpha);
}

TEST(CGContext, PatternsRepeatTheirCellFromTheBaseOrigin) {
    Ref<CGPattern> pattern = checkerPattern(nullptr, drawChecker);
    RGBABitmap bitmap(8, 8);
    CGContextRef context = bitmap.context();
    fillWithPattern(context, pattern.get());
    CGContextTranslateCTM(context, 1, 1);  // the tiling stays put in the base space
    // With the translation the rectangle covers the whole bitmap again. Were the tiling to follow
    // the transform, the green squares would start at column 1 and the pixel at (0, 7) would be
    // clear.
    CGContextFillRect(context, CGRectMake(-1, -1, 8, 8));
    for (size_t x : {0u, 4u})
        expectPixel(bitmap.at(x, 7), {0, 255, 0, 255});
    // Row 3 is y from 4 to 5, the start of the second row of cells, so this checks the upward
    // repeat; column 2 in the next check lies in a cell's empty part.
    expectPixel(bitmap.at(4, 3), {0, 255, 0, 255});
    expectPixel(bitmap.at(2, 7), {0, 0, 0, 0});
}

// Counts the cells it draws: each drawing of the cell calls it once per neighbouring cell.
void drawCountedChecker(void* info, CGContextRef context) {
    ++*static_cast<int*>(info);
    drawChecker(nullptr, context);
}

TEST(CGContext, APatternsCellIsDrawnOnceForTheFillsAtItsSize) {
    // The pattern keeps a pointer to this counter, so it is declared first and outlives the
    // pattern.
    int drawn = 0;
    Ref<CGPattern> pattern = checkerPattern(&drawn, drawCountedChecker);
    RGBABitmap bitmap(8, 8);
    CGContextRef context = bitmap.context();
    fillWithPattern(context, pattern.get());
    CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
    // One drawing of the cell runs the callback for a 3 by 3 block of neighbours, so the count is
    // kept as a baseline and not compared with 1.
    const int onceDrawn = drawn;
    ASSERT_GT(onceDrawn, 0);
    CGContextFillRect(context, CGRectMake(0, 0, 8, 8));
    EXPECT_EQ(drawn, onceDrawn) << "the same size reuses the cell";

    // Another context of the same resolution shows the kept cell, tiled as before.
    RGBABitmap other(8, 8);
    CGContextRef second = other.context();
    fillWithPattern(second, pattern.get());
    CGContextFillRect(second, CGRectMake(0, 0, 8, 8));
    // The cell is kept with the pattern and not with the context, so a second context that needs
    // the same pixel size does not run the callback.
    EXPECT_EQ(drawn, onceDrawn);
    expectPixel(other.at(4, 7), {0, 255, 0, 255});
    expectPixel(other.at(2, 7), {0, 0, 0, 0});
}

TEST(CGContext, StrokesFollowLineWidthDashAndHairline) {
    RGBABitmap bitmap(20, 5);
    CGContextRef context = bitmap.context();
    CGContextSetLineWidth(context, 0);
    // The line runs along the middle of the top row. One device pixel wide, it covers y 4 to 5
    // exactly and gives full black without partial coverage.
    const CGPoint hairline[] = {{0, 4.5}, {20, 4.5}};
    CGContextStrokeLineSegments(context, hairline, 2);
    expectPixel(bitmap.at(10, 0), {0, 0, 0, 255});
    const CGFloat dash[] = {2, 2};
    // Set after the hairline so that only the second line is dashed: columns 0 and 1 on, 2 and 3
    // off, 4 and 5 on again. At y = 1.5 with width 1 it fills row 3.
    CGContextSetLineDash(context, 0, dash, 2);
    CGContextSetLineWidth(context, 1);
    const CGPoint dashed[] = {{0, 1.5}, {20, 1.5}};
    CGContextStrokeLineSegments(context, dashed, 2);
    expectPixel(bitmap.at(0, 3), {0, 0, 0, 255});
    expectPixel(bitmap.at(2, 3), {0, 0, 0, 0});
    expectPixel(bitmap.at(4, 3), {0, 0, 0, 255});
}

}  // namespace
