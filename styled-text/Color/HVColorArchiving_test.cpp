/*
 * Checks what each archive form of a colour contains and how it is read back. The helpers reduce
 * colours and documents to short texts, so expectations can be written as literals and tables. The
 * tests go from writing, through reading with its order of keys and its white fallback, to the
 * RGBA text and the preferences that store it. Comparisons by pointer with whiteColor() check that
 * the fallback is the shared object and not merely an equal colour. The fallback test depends on
 * notes that are logged once per process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/TestSupport/ChangedPreferences.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLCursor.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Color/HVColorAccessors.h"
#include "styled-text/Color/RKRGBAColor.h"
#include "styled-text/Color/TestSupport/OtherSpaceColor.h"

using vorn_test::textOf;

namespace {

std::string rgbaOf(HVColor* color) {
    if (!color)
        return "<none>";
    const HVLinearRGBA rgba = color->toRGBA();
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g", double(rgba.r), double(rgba.g), double(rgba.b), double(rgba.a));
    return text;
}

// Uses a "style" root so that appendXML has an open element to add its own element to.
std::string xmlOf(HVColor* color) {
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("style"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
    color->appendXML(document);
    return textOf(document->xmlDataAsFragment(nullptr));
}

// The colour's element is the root of the parsed text, and the cursor is used without being moved.
// Text that does not parse gives null.
Ref<HVColor> colorFromXMLText(std::string_view xml) {
    Ref<TQXMLDocument> document = vorn_test::parseDocument(xml);
    return document ? HVColor::colorFromXML(document->cursor()) : nullptr;
}

// A dictionary of text values from "key=value" pairs.
Ref<NSDictionary> textDictionary(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    auto dictionary = NSMutableDictionary::dictionary();
    for (auto [key, value] : pairs)
        dictionary->setObject_forKey(vorn_test::string(value), vorn_test::string(key));
    return dictionary;
}

}  // namespace

TEST(HVColorArchiving, WritesTheComponentsOfItsOwnSpace) {
    EXPECT_EQ(xmlOf(HVColor::colorWithRed_green_blue_alpha(1, 0.5f, 0, 1)), R"(<style><color r="1" g="0.5" b="0"/></style>)");
    // One third shows the six-digit rounding of the attribute text.
    EXPECT_EQ(xmlOf(HVColor::colorWithHue_saturation_brightness_alpha(1.0f / 3, 0.6055f, 1, 0.25f)),
              R"(<style><color h="0.333333" s="0.6055" v="1" a="0.25"/></style>)");
    // Space 7 has no keys of its own and is not among the spaces singled out by
    // isUnportedColorSpace, so the writer takes the conversion to RGB.
    EXPECT_EQ(xmlOf(make<vorn_test::OtherSpaceColor>(7)), R"(<style><color r="0.25" g="0.5" b="0.75" a="0.5"/></style>)");

    Ref<HVColor> white = HVColor::colorWithWhite_alpha(0.5f, 0.25f);
    Ref<NSMutableDictionary> text = white->propertyListRepresentation();
    // Exactly two entries: a white colour must not also write "r", "g" or "b".
    EXPECT_EQ(text->count(), 2u);
    EXPECT_EQ(textOf(cast<NSString>(text->objectForKey(NS("w")))), "0.5");
    EXPECT_EQ(textOf(cast<NSString>(text->objectForKey(NS("a")))), "0.25");
    Ref<NSMutableDictionary> numbers = white->propertyListRepresentationWithNumberComponentsOmittingDefaultValues(true);
    // 0.5 and 0.25 are exact in single precision, so equality with a double needs no tolerance.
    EXPECT_TRUE(numbers->objectForKey(NS("w"))->isEqual(NSNumber::numberWithDouble(0.5)));
    EXPECT_TRUE(numbers->objectForKey(NS("a"))->isEqual(NSNumber::numberWithDouble(0.25)));

    // Opaque: "a" only when default values are kept.
    EXPECT_FALSE(HVColor::blackColor()->propertyListRepresentation()->objectForKey(NS("a")));
    Ref<NSMutableDictionary> kept =
        HVColor::blackColor()->propertyListRepresentationWithStringComponentsOmittingDefaultValues(false);
    EXPECT_EQ(textOf(cast<NSString>(kept->objectForKey(NS("a")))), "1");
    EXPECT_TRUE(HVColor::blackColor()
                    ->propertyListRepresentationWithNumberComponentsOmittingDefaultValues(false)
                    ->objectForKey(NS("a"))
                    ->isEqual(NSNumber::numberWithDouble(1)));
}

TEST(HVColorArchiving, ReadsEveryFormTheFirstRuleDecides) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> pairs;
        const char* rgba;
    };
    // The values are texts, so these rows also exercise the reading of leading numbers. In the
    // first row both "w" and "r" are present, and the expected grey shows that the "w" test comes
    // first.
    const Case cases[] = {
        {{{"w", "0.5"}, {"r", "1"}}, "0.5 0.5 0.5 1"},              // white wins
        {{{"r", "1"}, {"a", "0.5"}}, "1 0 0 0.5"},                  // green and blue start at 0
        {{{"h", "0"}, {"s", "0"}, {"b", "0.25"}}, "0.25 0.25 0.25 1"},  // "b" is the value without "v"
        {{{"h", "0"}, {"s", "0"}, {"v", "0.75"}, {"b", "0.25"}}, "0.75 0.75 0.75 1"},
        {{}, "1 1 1 1"},
        {{{"r", "red"}, {"g", "1.7"}, {"b", "-3"}}, "0 1 0 1"},     // no number reads 0; the clamp
        {{{"r", "1e999"}, {"g", "0.5"}}, "1 0.5 0 1"},              // an infinity is clamped
        {{{"w", " 0.25xyz"}}, "0.25 0.25 0.25 1"},                  // the leading number
    };
    for (const Case& c : cases) {
        Ref<NSDictionary> dictionary = textDictionary(c.pairs);
        EXPECT_EQ(rgbaOf(HVColor::colorFromPropertyListRepresentation(dictionary)), c.rgba) << dictionary->description()->UTF8String();
    }
    auto numbers = NSMutableDictionary::dictionary();
    // Numbers take another path than texts: the not-a-number becomes 0 in the getter, while the
    // infinities pass through it and are clamped to 1 and 0.
    numbers->setObject_forKey(NSNumber::numberWithDouble(std::numeric_limits<double>::quiet_NaN()), NS("r"));
    numbers->setObject_forKey(NSNumber::numberWithDouble(std::numeric_limits<double>::infinity()), NS("g"));
    numbers->setObject_forKey(NSNumber::numberWithDouble(-std::numeric_limits<double>::infinity()), NS("b"));
    // A stored alpha of 0 must survive; only a missing "a" gives 1.
    numbers->setObject_forKey(NSNumber::numberWithInt(0), NS("a"));
    Ref<HVColor> fromNumbers = HVColor::colorFromPropertyListRepresentation(numbers);
    EXPECT_EQ(rgbaOf(fromNumbers), "0 1 0 0");
    EXPECT_FALSE(std::isnan(fromNumbers->redComponent()));
    EXPECT_EQ(HVColor::colorFromPropertyListRepresentation(NSDictionary::dictionary()).get(), HVColor::whiteColor());

    // Not a dictionary: no colour.
    Ref<NSArray> array = NSArray::array();
    // "1 0 0" would be valid for colorFromRGBAString, but a bare string is not a property-list
    // colour.
    for (NSObject* value : {static_cast<NSObject*>(NS("1 0 0")), static_cast<NSObject*>(array.get()),
                            static_cast<NSObject*>(nullptr)})
        EXPECT_FALSE(HVColor::colorFromPropertyListRepresentation(value));

    // Hue 0.5 times 6 is 3 with no fraction, so sector 3 of RKHSVToRGB gives p, q, v = 0, 1, 1.
    EXPECT_EQ(rgbaOf(colorFromXMLText(R"(<color h="0.5" s="1" v="1" a="0.5"/>)")), "0 1 1 0.5");
    // The word "inf" in an attribute is expected to read as 0, unlike the overflowing "1e999"
    // above, which is clamped to 1.
    EXPECT_EQ(rgbaOf(colorFromXMLText(R"(<color r="nan" g="inf" b="0.5"/>)")), "0 0 0.5 1");
    EXPECT_EQ(rgbaOf(colorFromXMLText(R"(<color w="0.5" a="0"/>)")), "0.5 0.5 0.5 0");
}

TEST(HVColorArchiving, ForeignModelsFallBackToSharedWhiteWithOneNoteEach) {
    // The alpha of 0.5 is there to show that it is dropped: the result must still be the shared
    // opaque white.
    Ref<NSDictionary> cmyk = textDictionary({{"c", "1"}, {"m", "0"}, {"y", "0"}, {"k", "0"}, {"a", "0.5"}});
    auto pattern = NSMutableDictionary::dictionary();
    pattern->setObject_forKey(vorn_test::dataOf("\x89PNG"), NS("png"));
    auto tiff = NSMutableDictionary::dictionary();
    tiff->setObject_forKey(vorn_test::dataOf("II*"), NS("tiff"));

    // Capturing must begin before the first such archive is read in this process, because each
    // note is logged only once.
    testing::internal::CaptureStderr();
    // The elements are evaluated in order. The repeated CMYK reading and the several pattern
    // readings give each note a chance to appear twice. The last text is not Base64, so it counts
    // as no data and gives white without reaching the pattern note.
    Ref<HVColor> results[] = {HVColor::colorFromPropertyListRepresentation(cmyk),
                              HVColor::colorFromPropertyListRepresentation(cmyk),
                              HVColor::colorFromPropertyListRepresentation(pattern),
                              HVColor::colorFromPropertyListRepresentation(tiff),
                              colorFromXMLText(R"(<color png="iVBORw=="/>)"),
                              colorFromXMLText(R"(<color png="not base64 at all!"/>)")};
    const std::string log = testing::internal::GetCapturedStderr();
    for (const Ref<HVColor>& color : results)
        EXPECT_EQ(color.get(), HVColor::whiteColor());
    // Moving on by one character after each match counts overlapping matches as well.
    auto occurrences = [&log](std::string_view text) {
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(occurrences("CMYK color archives are not handled"), 1u);
    EXPECT_EQ(occurrences("Warning: unable to unarchive pattern colors on iOS, falling back to white"), 1u);
    // The total across both messages shows that these readings logged no further note of this
    // kind.
    EXPECT_EQ(occurrences("KZFinishPortingLater at "), 2u);
}

TEST(HVColorArchiving, RGBAText) {
    // Opaque grey gives three numbers; the transparent colour on the next line needs the fourth.
    EXPECT_EQ(textOf(HVColor::grayColor()->rgbaString()), "0.5 0.5 0.5");
    EXPECT_EQ(textOf(HVColor::clearColor()->rgbaString()), "0 0 0 0");
    EXPECT_EQ(textOf(HVColor::colorWithHue_saturation_brightness_alpha(0, 1, 1, 0.5f)->rgbaString()), "1 0 0 0.5");

    struct Case {
        const char* text;
        const char* rgba;
    };
    // Three numbers are enough, a fourth sets alpha and anything after it is ignored. "1 0" and
    // "1,0,0" convert two and one, too few for a colour. In "nan 0.5 inf -inf" the parts become 0,
    // 0.5, 1 and 0.
    const Case cases[] = {
        {"2 0 0", "1 0 0 1"},
        {"0.25 0.5 0.75 0.5", "0.25 0.5 0.75 0.5"},
        {"  0.25\n0.5\t.75 and more words", "0.25 0.5 0.75 1"},
        {"1 0 0 0.5 0.7", "1 0 0 0.5"},
        {"1 0 0 x", "1 0 0 1"},
        {"1e0 5e-1 -0 0x1p-1", "1 0.5 0 0.5"},
        {"nan 0.5 inf -inf", "0 0.5 1 0"},
        {"1 0", "<none>"},
        {"1,0,0", "<none>"},
        {"red", "<none>"},
        {"", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rgbaOf(HVColor::colorFromRGBAString(vorn_test::string(c.text))), c.rgba) << c.text;
    EXPECT_FALSE(HVColor::colorFromRGBAString(nullptr));
    // Equal components still give an RGB colour; the reader does not turn them into a white one.
    EXPECT_TRUE(cast<RKRGBAColor>(HVColor::colorFromRGBAString(NS("0.5 0.5 0.5")).get()));
}

TEST(HVColorArchiving, PreferencesHoldTheRGBAText) {
    vorn_test::ChangedPreferences changed;
    NSString* key = NS("TestHVColorArchivingColor");
    changed.noteChanged(key);
    // The key must be absent at the start, or this first expectation fails.
    EXPECT_FALSE(HVColor::colorForPreferenceKey(key));
    HVColor::setColor_forPreferenceKey(HVColor::colorWithWhite_alpha(0.25f, 0.5f), key);
    // The white value is spread over red, green and blue, followed by alpha because it is not 1.
    EXPECT_EQ(textOf(TQPreferenceWrapper::sharedPreferenceWrapper()->stringForKey(key)), "0.25 0.25 0.25 0.5");
    EXPECT_EQ(rgbaOf(HVColor::colorForPreferenceKey(key)), "0.25 0.25 0.25 0.5");
    HVColor::setColor_forPreferenceKey(nullptr, key);
    // Asks for an object and not a string, so a leftover value of another type would be noticed
    // too.
    EXPECT_FALSE(TQPreferenceWrapper::sharedPreferenceWrapper()->objectForKey(key));
    EXPECT_FALSE(HVColor::colorForPreferenceKey(key));
}
