/*
 * Checks colour values through the HVColor factories, which hand out objects of the RGB, HSV and
 * white classes, and through the free functions for clamping, luma and conversion. Many tests
 * reduce a colour to its RGBA text with componentsOf, so that one string comparison covers four
 * components whatever the space. Others compare pointers, because a conversion to the colour's own
 * space, a blend at either end and a shared colour must answer an existing object. Exact
 * comparison is the rule where the arithmetic can be repeated, and a tolerance is used where an
 * HSV round trip may lose a bit.
 */
#include "styled-text/Color/HVColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/TestSupport/RaisedReason.h"
#include "styled-text/Color/RKHSVAColor.h"
#include "styled-text/Color/RKRGBAColor.h"
#include "styled-text/Color/RKWhiteColor.h"

namespace {

// Unequal to everything, itself included, so the tests below ask std::isnan or compare bytes. One
// constant also gives the same bits each time, which the byte equality of RGB and HSV colours
// depends on.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Goes through toRGBA(), so HSV and white colours are compared in their RGB form. %g drops
// trailing zeros (1.0 gives "1") and keeps six significant digits, which hides small float errors;
// a test that needs the exact float must read the component itself.
std::string componentsOf(HVColor* color) {
    const HVLinearRGBA rgba = color->toRGBA();
    return NSString::stringWithFormat(NS("%g %g %g %g"), double(rgba.r), double(rgba.g), double(rgba.b),
                                      double(rgba.a))
        ->UTF8String();
}

}  // namespace

TEST(HVColor, ConstructorsClampEveryComponent) {
    struct Case {
        float in;
        float stored;
    };
    for (Case c : {Case{1.5f, 1}, Case{-0.2f, 0}, Case{0.5f, 0.5f}, Case{2, 1}, Case{-0.0f, 0}}) {
        const float stored = HVColorClampComponent(c.in);
        EXPECT_EQ(stored, c.stored) << c.in;
        // -0.0f == 0 holds, so the comparison above cannot tell the zeros apart. The sign matters
        // because RGB and HSV colours compare and hash their bytes, where the two zeros would
        // differ.
        EXPECT_FALSE(std::signbit(stored)) << c.in;
    }
    // The clamp lets not-a-number through, so conversion, equality and hashing have to cope with
    // it in a stored component.
    EXPECT_TRUE(std::isnan(HVColorClampComponent(notANumber)));

    Ref<HVColor> rgba = HVColor::colorWithRed_green_blue_alpha(1.5f, -0.2f, 0.5f, 2);
    EXPECT_EQ(componentsOf(rgba), "1 0 0.5 1");
    // Hue is clamped like the others and does not turn round the circle: -1 becomes 0, and the
    // saturation of 3 becomes 1.
    Ref<HVColor> hsva = HVColor::colorWithHue_saturation_brightness_alpha(-1, 3, -0.0f, 0.5f);
    const RKHSV hsv = hsva->toHSV();
    EXPECT_EQ(hsv.h, 0);
    EXPECT_EQ(hsv.s, 1);
    EXPECT_FALSE(std::signbit(hsv.v));
    EXPECT_EQ(HVColor::colorWithWhite_alpha(7, -3)->shortDescription()->UTF8String(), "<WHITE: 1.000000 0.000000>");
    // The alpha of a derived colour is clamped too, and the colour keeps its class.
    Ref<HVColor> faded = hsva->colorWithAlphaComponent(4);
    EXPECT_TRUE(cast<RKHSVAColor>(faded.get()));
    EXPECT_EQ(faded->alphaComponent(), 1);
    EXPECT_EQ(faded->hueComponent(), 0);
}

TEST(HVColor, ConvertsBetweenRGBAndHSV) {
    struct Case {
        HVLinearRGBA rgba;
        RKHSV hsv;
    };
    // Hue runs from 0 to 1 in sixths. For 0.2 0.4 0.1 the largest is green at 0.4 and the spread
    // is 0.3, so saturation is 0.3 / 0.4 = 0.75 and hue is (2 + (0.1 - 0.2) / 0.3) / 6 = 5/18. For
    // 1 0 0.5 the red sector gives -0.5 / 6 = -1/12, which is raised by 1 to 11/12.
    const Case cases[] = {
        {{1, 0, 0, 1}, {1, 1, 1, 1}},                  // red is hue 1, not 0
        {{1, 1, 0, 1}, {1.0f / 6, 1, 1, 1}},           // red wins the tie with green
        {{0, 1, 1, 1}, {0.5f, 1, 1, 1}},               // green wins the tie with blue
        {{0, 0, 1, 0.25f}, {2.0f / 3, 1, 1, 0.25f}},
        {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f, 1}},
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
        {{1, 0, 0.5f, 1}, {1 - 1.0f / 12, 1, 1, 1}},   // wraps below 1
        {{0.2f, 0.4f, 0.1f, 1}, {5.0f / 18, 0.75f, 0.4f, 1}},
    };
    for (const Case& c : cases) {
        const RKHSV hsv = RKRGBToHSV(c.rgba);
        EXPECT_FLOAT_EQ(hsv.h, c.hsv.h) << c.rgba.r << " " << c.rgba.g << " " << c.rgba.b;
        EXPECT_FLOAT_EQ(hsv.s, c.hsv.s);
        EXPECT_FLOAT_EQ(hsv.v, c.hsv.v);
        EXPECT_EQ(hsv.a, c.hsv.a);
        // Converting back starts from the computed HSV and not the table's, so the pair of
        // functions is tested as inverses. Alpha takes no part in the arithmetic and must return
        // exactly.
        const HVLinearRGBA back = RKHSVToRGB(hsv);
        EXPECT_NEAR(back.r, c.rgba.r, 1e-6) << c.rgba.r << " " << c.rgba.g << " " << c.rgba.b;
        EXPECT_NEAR(back.g, c.rgba.g, 1e-6);
        EXPECT_NEAR(back.b, c.rgba.b, 1e-6);
        EXPECT_EQ(back.a, c.rgba.a);
    }
    // Hue 1 is red again.
    const HVLinearRGBA red = RKHSVToRGB(RKHSV{1, 1, 1, 1});
    EXPECT_EQ(red.r, 1);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);
}

TEST(HVColor, NotANumberHasHueZeroInsteadOfStopping) {
    // Comparisons with not-a-number are false, so the component picked as largest can depend on
    // where it stands. Each of the three positions is therefore tried.
    for (HVLinearRGBA rgba : {HVLinearRGBA{notANumber, 0.5f, 0.2f, 1}, HVLinearRGBA{0.5f, notANumber, 0.2f, 1},
                              HVLinearRGBA{0.2f, 0.5f, notANumber, 1}})
        EXPECT_EQ(RKRGBToHSV(rgba).h, 0);
    // The same through an object: the constructor's clamp keeps the not-a-number, and
    // hueComponent() converts the stored components on each call.
    Ref<HVColor> color = HVColor::colorWithRed_green_blue_alpha(notANumber, 0.5f, 0.2f, 1);
    EXPECT_EQ(color->hueComponent(), 0);
}

TEST(HVColor, ComponentsOfEachSpace) {
    Ref<HVColor> rgba = HVColor::colorWithRed_green_blue_alpha(1, 1, 1, 0.5f);
    // 0.3 + 0.59 + 0.11 in double, rounded to a float.
    EXPECT_EQ(rgba->whiteComponent(), 1.0f);
    // The weights are double literals, so the products and the sum are doubles and only the result
    // is rounded to float. The same sum in floats could differ in the last bit and fail this exact
    // comparison.
    EXPECT_EQ(HVColorLuma(0.2f, 0.4f, 0.6f), float(0.2f * 0.3 + 0.4f * 0.59 + 0.6f * 0.11));

    Ref<HVColor> white = HVColor::colorWithWhite_alpha(0.25f, 0.5f);
    EXPECT_EQ(componentsOf(white), "0.25 0.25 0.25 0.5");
    EXPECT_EQ(white->hueComponent(), 0);
    EXPECT_EQ(white->saturationComponent(), 0);
    EXPECT_EQ(white->brightnessComponent(), 0.25f);
    // This path goes from white to RGB and then to HSV. Equal components have no spread, so hue
    // and saturation come out 0, in agreement with the constants that the white colour answers
    // directly.
    const RKHSV whiteHSV = white->colorUsingColorSpace(HVColorSpaceHSV)->toHSV();
    EXPECT_EQ(whiteHSV.h, 0);
    EXPECT_EQ(whiteHSV.s, 0);
    EXPECT_EQ(whiteHSV.v, 0.25f);
    EXPECT_EQ(whiteHSV.a, 0.5f);

    // A hue of 1/3 is pure green, and the value of 0.5 halves it to 0 0.5 0. Its luma is 0.5 *
    // 0.59 = 0.295, which is all that the white form keeps besides alpha.
    Ref<HVColor> hsva = HVColor::colorWithHue_saturation_brightness_alpha(1.0f / 3, 1, 0.5f, 1);
    EXPECT_EQ(componentsOf(hsva), "0 0.5 0 1");
    EXPECT_EQ(hsva->whiteComponent(), HVColorLuma(0, 0.5f, 0));
    Ref<HVColor> asWhite = hsva->colorUsingColorSpace(HVColorSpaceWhite);
    EXPECT_TRUE(cast<RKWhiteColor>(asWhite.get()));
    EXPECT_EQ(asWhite->whiteComponent(), HVColorLuma(0, 0.5f, 0));

    // A colour asked for its own space is itself; another space is a new colour of that class.
    for (HVColor* color : {rgba.get(), white.get(), hsva.get()}) {
        EXPECT_EQ(color->colorUsingColorSpace(color->colorSpace()).get(), color);
        EXPECT_TRUE(cast<RKRGBAColor>(color->colorUsingColorSpace(HVColorSpaceRGB).get()));
        EXPECT_TRUE(cast<RKHSVAColor>(color->colorUsingColorSpace(HVColorSpaceHSV).get()));
        // The space codes are 0, 1 and 3, so 2 matches no case of the switches and control reaches
        // the raise after them.
        const std::string reason = vorn_test::raisedReason([&] { color->colorUsingColorSpace(HVColorSpace(2)); });
        EXPECT_NE(reason.find("needs a concrete implementation of -colorUsingColorSpace:"), std::string::npos);
    }
}

TEST(HVColor, BlendingAnswersTheEndsThemselves) {
    Ref<HVColor> blue = HVColor::colorWithRed_green_blue_alpha(0, 0, 1, 1);
    Ref<HVColor> red = HVColor::colorWithRed_green_blue_alpha(1, 0, 0, 1);
    Ref<HVColor> white = HVColor::colorWithWhite_alpha(1, 0.5f);
    Ref<HVColor> hsva = HVColor::colorWithHue_saturation_brightness_alpha(0.5f, 1, 1, 1);
    // Fractions at or beyond an end answer the receiver or the argument itself, compared here by
    // pointer. The argument keeps its own class even though blending converts it to RGB: at 1 the
    // white colour comes back, not an RGB copy of it.
    EXPECT_EQ(blue->blendedColorWithFraction_ofColor(0, red).get(), blue.get());
    EXPECT_EQ(blue->blendedColorWithFraction_ofColor(-1, red).get(), blue.get());
    EXPECT_EQ(blue->blendedColorWithFraction_ofColor(1, red).get(), red.get());
    EXPECT_EQ(blue->blendedColorWithFraction_ofColor(1, white).get(), white.get());
    EXPECT_EQ(blue->blendedColorWithFraction_ofColor(2, hsva).get(), hsva.get());
    // Red contributes 1 * 0.25 and blue keeps 1 * 0.75. In the next blend alpha is mixed like the
    // other components: 0.5 * 0.5 + 1 * 0.5 = 0.75.
    EXPECT_EQ(componentsOf(blue->blendedColorWithFraction_ofColor(0.25f, red)), "0.25 0 0.75 1");
    EXPECT_EQ(componentsOf(blue->blendedColorWithFraction_ofColor(0.5f, white)), "0.5 0.5 1 0.75");
    EXPECT_FALSE(blue->blendedColorWithFraction_ofColor(0.5f, nullptr));
    // Colours of the other spaces blend through their RGB form.
    for (HVColor* receiver : {hsva.get(), white.get()}) {
        Ref<HVColor> blended = receiver->blendedColorWithFraction_ofColor(0.5f, red);
        EXPECT_TRUE(cast<RKRGBAColor>(blended.get()));
        // The HSV receiver is cyan, 0 1 1, so the blend has red 0.5 and blue 0.5; the white
        // receiver gives red 1 and blue 0.5.
        const HVLinearRGBA mine = receiver->toRGBA();
        EXPECT_EQ(blended->redComponent(), 0.5f + mine.r * 0.5f);
        EXPECT_EQ(blended->blueComponent(), mine.b * 0.5f);
        EXPECT_EQ(receiver->blendedColorWithFraction_ofColor(1, red).get(), red.get());
    }
}

TEST(HVColor, EqualOnlyWithinOneSpace) {
    Ref<HVColor> newWhite = HVColor::colorWithWhite_alpha(1, 1);
    Ref<HVColor> rgbWhite = HVColor::colorWithRed_green_blue_alpha(1, 1, 1, 1);
    // Two separate objects with the same components are equal and so must share a hash. The next
    // checks show that the same visible white in another space is a different value, whichever
    // side is asked.
    EXPECT_TRUE(HVColor::whiteColor()->isEqual(newWhite));
    EXPECT_EQ(HVColor::whiteColor()->hash(), newWhite->hash());
    EXPECT_FALSE(rgbWhite->isEqual(newWhite));
    EXPECT_FALSE(newWhite->isEqual(rgbWhite));
    EXPECT_FALSE(rgbWhite->isEqual(rgbWhite->colorUsingColorSpace(HVColorSpaceHSV)));
    EXPECT_FALSE(rgbWhite->isEqual(nullptr));
    // An object that is no colour must be turned down before any cast to a colour class.
    EXPECT_FALSE(rgbWhite->isEqual(NS("white")));

    // RGB and HSV compare their bytes: a not-a-number equals itself there, and hashes alike.
    Ref<HVColor> odd = HVColor::colorWithRed_green_blue_alpha(notANumber, 0, 0, 1);
    Ref<HVColor> same = HVColor::colorWithRed_green_blue_alpha(notANumber, 0, 0, 1);
    EXPECT_TRUE(odd->isEqual(same));
    EXPECT_EQ(odd->hash(), same->hash());
    EXPECT_TRUE(HVColor::colorWithHue_saturation_brightness_alpha(notANumber, 1, 1, 1)
                    ->isEqual(HVColor::colorWithHue_saturation_brightness_alpha(notANumber, 1, 1, 1)));
    // A white colour compares as floats.
    EXPECT_FALSE(HVColor::colorWithWhite_alpha(notANumber, 1)->isEqual(HVColor::colorWithWhite_alpha(notANumber, 1)));
    // The hash is the exclusive or of the component bits. Red at 1 and alpha at 1 cancel to 0,
    // while red at 0.5 leaves one bit set, so these two differ.
    EXPECT_NE(HVColor::colorWithRed_green_blue_alpha(1, 0, 0, 1)->hash(),
              HVColor::colorWithRed_green_blue_alpha(0.5f, 0, 0, 1)->hash());
    // Copying answers the receiver, so a copy is the same object and not merely an equal one.
    EXPECT_EQ(rgbWhite->copy().get(), rgbWhite.get());
}

TEST(HVColor, SharedColoursAreMadeOnce) {
    // The accessor is held as a function pointer, so that the loop can call it twice and compare
    // the two answers.
    struct Case {
        HVColor* (*shared)();
        HVColorSpace space;
        const char* components;
    };
    const Case cases[] = {
        {HVColor::clearColor, HVColorSpaceWhite, "0 0 0 0"},   {HVColor::whiteColor, HVColorSpaceWhite, "1 1 1 1"},
        {HVColor::blackColor, HVColorSpaceWhite, "0 0 0 1"},   {HVColor::grayColor, HVColorSpaceWhite, "0.5 0.5 0.5 1"},
        {HVColor::blueColor, HVColorSpaceRGB, "0 0 1 1"},      {HVColor::purpleColor, HVColorSpaceRGB, "1 0 1 1"},
        {HVColor::redColor, HVColorSpaceRGB, "1 0 0 1"},       {HVColor::yellowColor, HVColorSpaceRGB, "1 1 0 1"},
        {HVColor::selectedTextBackgroundColor, HVColorSpaceRGB, "0.6055 0.7539 0.9453 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shared(), c.shared());
        EXPECT_EQ(c.shared()->colorSpace(), c.space);
        EXPECT_EQ(componentsOf(c.shared()), c.components);
    }
    // The text above shows only six digits; this checks that the stored component is exactly the
    // float nearest to 0.6055.
    EXPECT_EQ(HVColor::selectedTextBackgroundColor()->redComponent(), 0.6055f);
}

TEST(HVColor, BridgesPlatformColours) {
    EXPECT_FALSE(HVColor::colorWithCGColor(nullptr));
    EXPECT_FALSE(HVColor::colorWithPlatformColor(nullptr));

    // These components are exact in binary, so narrowing CGFloat to float loses nothing and the
    // text can be compared exactly.
    Ref<HVColor> rgba = HVColor::colorWithPlatformColor(UIColor::colorWithRed_green_blue_alpha(0.25, 0.5, 1, 0.75));
    EXPECT_EQ(rgba->colorSpace(), HVColorSpaceRGB);
    EXPECT_EQ(componentsOf(rgba), "0.25 0.5 1 0.75");
    Ref<HVColor> grey = HVColor::colorWithPlatformColor(UIColor::colorWithWhite_alpha(0.5, 0.25));
    EXPECT_EQ(grey->colorSpace(), HVColorSpaceWhite);
    EXPECT_EQ(componentsOf(grey), "0.5 0.5 0.5 0.25");

    // Any other model is logged and answered with the one shared red.
    auto cmyk = make<CGColorSpace>(kCGColorSpaceModelCMYK, nullptr);
    // Five numbers: the four components of the model, then alpha.
    auto pattern = make<CGColor>(cmyk.get(), std::vector<CGFloat>{0, 1, 1, 0, 1});
    // Capturing starts before the first conversion and spans both, so the log is found whichever
    // of the two calls writes it.
    testing::internal::CaptureStderr();
    Ref<HVColor> first = HVColor::colorWithCGColor(pattern);
    Ref<HVColor> second = HVColor::colorWithCGColor(pattern);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.get(), HVColor::redColor());
    EXPECT_EQ(second.get(), HVColor::redColor());
    EXPECT_NE(log.find("color = "), std::string::npos);
    EXPECT_NE(log.find("colorSpace "), std::string::npos);

    // Each colour keeps the platform colour of its components.
    Ref<HVColor> hsva = HVColor::colorWithHue_saturation_brightness_alpha(2.0f / 3, 1, 1, 1);
    CGFloat drawn[4];
    hsva->platformColor()->CGColor()->getRGBA(drawn);
    EXPECT_NEAR(drawn[0], 0, 1e-6);
    EXPECT_NEAR(drawn[2], 1, 1e-6);
}

TEST(HVColor, ShortDescriptionNamesTheSpace) {
    EXPECT_EQ(HVColor::colorWithRed_green_blue_alpha(1, 0.5f, 0, 1)->shortDescription()->UTF8String(),
              "<RGBA: 1.000000 0.500000 0.000000 1.000000>");
    // The numbers are the stored components in the colour's own space: hue is printed as 0.25 and
    // not converted to RGB. A white colour prints only two.
    EXPECT_EQ(HVColor::colorWithHue_saturation_brightness_alpha(0.25f, 1, 0.5f, 0)->shortDescription()->UTF8String(),
              "<HSVA: 0.250000 1.000000 0.500000 0.000000>");
    EXPECT_EQ(HVColor::grayColor()->shortDescription()->UTF8String(), "<WHITE: 0.500000 1.000000>");
}
