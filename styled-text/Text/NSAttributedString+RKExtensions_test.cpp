/*
 * The tests turn styles into text attribute dictionaries and dictionaries back into styles, and
 * check each direction alone as well as the round trip. Styles come from a StyleFixture, and the
 * rebuilt ones are made in that fixture's context. Where reading is tested by itself, the
 * dictionary is put together by hand without the bookkeeping keys, because those would be read
 * before the drawing keys and hide what the drawing keys say. Tests of sharing compare object
 * addresses, not contents.
 */
#include "styled-text/Text/NSAttributedString+RKExtensions.h"

#include <gtest/gtest.h>

#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/NSURL.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace attributes_from_styles_test {

// Reads through the overload without a cascade style, so no value is dropped for being equal to
// what a cascade would give. An attribute missing from the dictionary comes back as its default.
Ref<RKStyle> rebuilt(StyleFixture& fixture, NSDictionary* attributes) {
    return NSAttributedString_RKExtensions::newStyleFromTextAttributes_context(attributes, fixture.context);
}

// A copy to take keys out of: the dictionary the conversion returns is also the one cached for the
// style, and other styles may share it.
Ref<NSMutableDictionary> mutableAttributes(RKStyle* style) {
    return NSMutableDictionary::dictionaryWithDictionary(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style));
}

// For attributes whose value is a name, such as an underline pattern. The cast is used without a
// null check, so the key must not belong to a number or a colour. The text is copied into the
// std::string before the style can change.
std::string nameValue(RKStyle* style, const char* key) {
    return cast<NSString>(style->valueForAttributeKey(NSString::stringWithUTF8String(key)))->UTF8String();
}

}  // namespace attributes_from_styles_test
using namespace attributes_from_styles_test;

// A style keeps its stroke width and fill apart, while the drawing number holds both in its sign:
// positive strokes the outline alone, negative strokes and fills. The first loop checks the
// writing of that sign, the second the reading.
TEST(NSAttributedStringRKExtensions, FillAndStrokeFollowTheStrokeWidth) {
    StyleFixture fixture;
    // The width and fill are set on the style; the other fields are what its attributes must then
    // hold. Each flag stands for two keys, the CGColor for drawing and the colour object behind
    // it, which have to appear and vanish together.
    struct Case {
        double width;
        HVColor* fill;
        bool hasFill;
        bool hasStroke;
        double storedWidth;
    };
    // Width 0 fills without any stroke colour. Width 3 with a clear fill stays 3 and writes no
    // foreground colour, while the same width with a red fill is stored as -3 and writes both
    // colours.
    const Case cases[] = {
        {0, HVColor::blackColor(), true, false, 0},
        {3, HVColor::clearColor(), false, true, 3},
        {3, HVColor::redColor(), true, true, -3},
    };
    for (const Case& c : cases) {
        Ref<RKStyle> style = fixture.style();
        style->setValue_forAttributeKey(number(c.width), NS("font-stroke-width"));
        style->setValue_forAttributeKey(c.fill, NS("font-fill"));
        Ref<NSDictionary> attributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style);
        EXPECT_EQ(attributes->objectForKey(kCTForegroundColorAttributeName) != nullptr, c.hasFill) << c.width;
        EXPECT_EQ(attributes->objectForKey(RKOriginalWJForegroundColorAttributeName) != nullptr, c.hasFill) << c.width;
        EXPECT_EQ(attributes->objectForKey(kCTStrokeColorAttributeName) != nullptr, c.hasStroke) << c.width;
        EXPECT_EQ(attributes->objectForKey(RKOriginalWJStrokeColorAttributeName) != nullptr, c.hasStroke) << c.width;
        auto* width = cast<NSNumber>(attributes->objectForKey(kCTStrokeWidthAttributeName));
        // A missing number counts as 0, so the first row holds whether the width is left out or
        // written as 0.
        EXPECT_EQ(width ? width->doubleValue() : 0, c.storedWidth) << c.width;
        if (c.hasFill)
            EXPECT_TRUE(attributes->objectForKey(RKOriginalWJForegroundColorAttributeName)->isEqual(c.fill));
    }

    // Back from the drawing keys alone: a negative width fills and strokes, a positive one
    // outlines with a clear fill.
    for (double width : {-3.0, 3.0}) {
        // With no colour objects in the dictionary, both colours have to be recovered from the
        // CGColors.
        auto attributes = NSMutableDictionary::dictionary();
        attributes->setObject_forKey(number(width), kCTStrokeWidthAttributeName);
        attributes->setObject_forKey(HVColor::redColor()->platformColor()->CGColor(), kCTForegroundColorAttributeName);
        attributes->setObject_forKey(HVColor::blueColor()->platformColor()->CGColor(), kCTStrokeColorAttributeName);
        Ref<RKStyle> style = rebuilt(fixture, attributes);
        // The style's width is the size without the sign, so -3 and 3 both read as 3; the sign
        // shows up only in the fill.
        EXPECT_EQ(numberValue(style->valueForAttributeKey(NS("font-stroke-width"))), 3);
        EXPECT_TRUE(style->valueForAttributeKey(NS("font-stroke"))->isEqual(HVColor::blueColor()));
        // The foreground is red in both passes. At width 3 that red would not be drawn, so the
        // fill must read as clear, not as the colour in the dictionary.
        HVColor* expectedFill = width < 0 ? HVColor::redColor() : HVColor::clearColor();
        EXPECT_TRUE(style->valueForAttributeKey(NS("font-fill"))->isEqual(expectedFill)) << width;
    }
}

// An underline's style, pattern and affinity are three values in a style but one number in the
// attributes. The test packs one set of names, then unpacks several numbers, including some that
// match no name.
TEST(NSAttributedStringRKExtensions, UnderlineAndStrikethroughPackIntoNumbers) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    style->setValue_forAttributeKey(NS("single"), NS("underline-style"));
    style->setValue_forAttributeKey(NS("dash"), NS("underline-pattern"));
    style->setValue_forAttributeKey(NS("by word"), NS("underline-affinity"));
    style->setValue_forAttributeKey(NS("double"), NS("strikethrough-style"));
    style->setValue_forAttributeKey(NS("dot"), NS("strikethrough-pattern"));
    Ref<NSDictionary> attributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style);
    // The parts add up: 0x8000 for by word, 0x0200 for the dash pattern and 0x01 for a single line
    // give 0x8201.
    EXPECT_EQ(cast<NSNumber>(attributes->objectForKey(kCTUnderlineStyleAttributeName))->unsignedIntValue(), 0x8201u);
    // The strikethrough number holds the style alone.
    EXPECT_EQ(cast<NSNumber>(attributes->objectForKey(WJStrikethroughStyleAttributeName))->unsignedIntValue(), 9u);

    // The first three names are expected from the underline number and the last two from the
    // strikethrough number. The flag says whether reading the pair must log that a default was
    // used.
    struct Case {
        uint32_t underline;
        uint32_t strikethrough;
        const char* style;
        const char* pattern;
        const char* affinity;
        const char* strikeStyle;
        const char* strikeAffinity;
        bool logs;
    };
    // The second row shows that thick is 3 for an underline but 2 for a strikethrough, so the two
    // cannot share one table. In the last row 0x8006 has an unknown style yet still reads as by
    // word: each part is decoded by itself, and a bad one does not spoil the rest.
    const Case cases[] = {
        {0x8201, 0x8001, "single", "dash", "by word", "single", "by word", false},
        {3, 2, "thick", "solid", "none", "thick", "none", false},
        {0x0409, 9, "double", "dash dot dot", "none", "double", "none", false},
        // Numbers that name nothing, as RTF or a paste may carry, read as the tables' defaults.
        {0x0705, 0x8006, "none", "solid", "none", "none", "by word", true},
    };
    for (const Case& c : cases) {
        auto run = NSMutableDictionary::dictionary();
        run->setObject_forKey(NSNumber::numberWithUnsignedInt(c.underline), kCTUnderlineStyleAttributeName);
        run->setObject_forKey(NSNumber::numberWithUnsignedInt(c.strikethrough), WJStrikethroughStyleAttributeName);
        Ref<RKStyle> read;
        // The style is declared outside the lambda so that it outlives the log capture and can be
        // examined afterwards.
        std::string log = logOf([&] { read = rebuilt(fixture, run); });
        EXPECT_EQ(nameValue(read, "underline-style"), c.style) << c.underline;
        EXPECT_EQ(nameValue(read, "underline-pattern"), c.pattern) << c.underline;
        EXPECT_EQ(nameValue(read, "underline-affinity"), c.affinity) << c.underline;
        EXPECT_EQ(nameValue(read, "strikethrough-style"), c.strikeStyle) << c.strikethrough;
        EXPECT_EQ(nameValue(read, "strikethrough-affinity"), c.strikeAffinity) << c.strikethrough;
        // Checked in both directions: numbers that have names must be read without the message,
        // too.
        EXPECT_EQ(log.find("reading it as the default") != std::string::npos, c.logs) << log;
    }
}

// A link may arrive as a string and has to become a URL. Strings that give none are logged and
// dropped, so they cannot come back when the style is written again.
TEST(NSAttributedStringRKExtensions, LinksAndSuperscripts) {
    StyleFixture fixture;
    for (const char* text : {"not a url", "no-scheme"}) {
        auto run = NSMutableDictionary::dictionary();
        run->setObject_forKey(NSString::stringWithUTF8String(text), WJLinkAttributeName);
        Ref<RKStyle> read;
        std::string log = logOf([&] { read = rebuilt(fixture, run); });
        EXPECT_NE(log.find(std::string("Unable to convert ") + text + " to a URL; dropping it"), std::string::npos);
        // The local value is asked for because the ordinary look-up falls back on a default; here
        // the style itself must hold no link.
        EXPECT_FALSE(read->localValueForAttributeKey(NS("link")));
        EXPECT_FALSE(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(read)->objectForKey(WJLinkAttributeName));
    }
    auto linked = NSMutableDictionary::dictionary();
    linked->setObject_forKey(NS("https://example.org/a"), WJLinkAttributeName);
    Ref<RKStyle> withLink = rebuilt(fixture, linked);
    // The link went in as a string. The cast gives null unless it was turned into an NSURL on the
    // way.
    auto* url = cast<NSURL>(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(withLink)->objectForKey(WJLinkAttributeName));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->absoluteString()->isEqualToString(NS("https://example.org/a")));

    // A superscript is written but not read back.
    Ref<RKStyle> raised = fixture.style();
    raised->setValue_forAttributeKey(number(1), NS("baseline-superscript"));
    Ref<NSDictionary> raisedAttributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(raised);
    EXPECT_EQ(numberValue(raisedAttributes->objectForKey(kCTSuperscriptAttributeName)), 1);
    // The check above shows that the 1 is written, so the 0 after another pass through a style
    // places the loss in the reading half.
    Ref<NSDictionary> again = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(rebuilt(fixture, raisedAttributes));
    EXPECT_EQ(numberValue(again->objectForKey(kCTSuperscriptAttributeName)), 0);
}

// A full round trip, with the values set away from the defaults where a loss would show: a lost
// font size, for example, would come back as 12 instead of 17.
TEST(NSAttributedStringRKExtensions, StyleSurvivesItsAttributes) {
    StyleFixture fixture;
    Ref<RKNamedStyle> body = fixture.named("Body");
    Ref<RKStyle> style = fixture.style();
    style->setFontSize(17);
    style->setValue_forAttributeKey(NS("Courier"), NS("font-family"));
    style->setValue_forAttributeKey(number(1), NS("font-italic"));
    style->setValue_forAttributeKey(HVColor::yellowColor(), NS("text-background-color"));
    style->setValue_forAttributeKey(HVColor::blueColor(), NS("underline-color"));
    style->setValue_forAttributeKey(NS("right"), NS("paragraph-alignment"));
    style->setValue_forAttributeKey(number(12), NS("paragraph-head-indent"));
    style->setInheritedStyles(NSArray::arrayWithObject(body));
    Ref<NSDictionary> attributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style);
    auto* inherited = cast<NSArray>(attributes->objectForKey(RKInheritedStyles));
    ASSERT_TRUE(inherited);
    // Compared by address: the attributes carry the named style itself, not a copy.
    EXPECT_EQ(inherited->objectAtIndex(0), body.get());
    Ref<RKStyle> back = rebuilt(fixture, attributes);
    for (const char* key : {"font-size", "font-family", "font-italic", "text-background-color", "underline-color",
                            "paragraph-alignment", "paragraph-head-indent"}) {
        Ref<NSString> name = NSString::stringWithUTF8String(key);
        // The effective values are compared, since the rebuilt style may leave out a value that it
        // inherits from a named style.
        EXPECT_TRUE(RKStyleValuesEqual(back->valueForAttributeKey(name), style->valueForAttributeKey(name))) << key;
    }
    EXPECT_EQ(back->inheritedStyles().size(), 1u);

    // The same colour is found through the colour object or, without it, through the CGColor.
    Ref<NSMutableDictionary> drawn = mutableAttributes(style);
    // Only the colour object goes; the CGColor under the drawing key stays and is all that is left
    // to answer.
    drawn->removeObjectForKey(RKOriginalWJBackgroundColorAttributeName);
    Ref<HVColor> background =
        RKColorForTextAttributes(drawn, WJBackgroundColorAttributeName, RKOriginalWJBackgroundColorAttributeName);
    EXPECT_TRUE(background->isEqual(HVColor::yellowColor()));
    // Without either, the default attributes answer: a clear background.
    Ref<HVColor> fallback = RKColorForTextAttributes(NSDictionary::dictionary(), WJBackgroundColorAttributeName,
                                                     RKOriginalWJBackgroundColorAttributeName);
    EXPECT_TRUE(fallback->isEqual(HVColor::clearColor()));
}

// Addresses tell a cached dictionary from one that is equal but newly made. The first dictionary
// stays referenced throughout, so a later one cannot reuse its address and make the comparison for
// difference fail by accident.
TEST(NSAttributedStringRKExtensions, AttributesAreCachedUntilTheStyleChanges) {
    StyleFixture fixture;
    Ref<RKStyle> base = fixture.style();
    base->setFontSize(13);
    Ref<NSDictionary> first = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(base);
    EXPECT_EQ(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(base).get(), first.get());
    // A style that adds nothing shares the dictionary.
    Ref<RKStyle> over = fixture.style(NSArray::arrayWithObject(base));
    EXPECT_EQ(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(over).get(), first.get());
    // The change is made to the base, not to the style that is asked next. The style above it must
    // notice, or it would go on handing out the dictionary with size 13.
    base->setFontSize(15);
    Ref<NSDictionary> changed = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(over);
    EXPECT_NE(changed.get(), first.get());
    EXPECT_EQ(cast<WJFontDescriptor>(changed->objectForKey(WJFontDescriptorAttributeName))->size(), 15);

    // An explicit font replaces the font alone and stays out of the shared cache.
    Ref<CTFont> other = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 40)->font();
    // The base has size 15 by now and the explicit font size 40, which makes it plain which of the
    // two each key follows.
    Ref<NSDictionary> withFont = RKCopyTextAttributesForStyle(base, other);
    EXPECT_EQ(withFont->objectForKey(kCTFontAttributeName), other.get());
    EXPECT_EQ(cast<WJFontDescriptor>(withFont->objectForKey(WJFontDescriptorAttributeName))->size(), 15);
    // Asked after the call with the explicit font, since a font that had slipped into the cache
    // would show up only in a later plain request.
    EXPECT_NE(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(base)->objectForKey(kCTFontAttributeName),
              other.get());
    EXPECT_FALSE(NSAttributedString_RKExtensions::copyTextAttributesFromStyle(nullptr));
}

// The defaults must answer each look-up with a usable value or with nothing, and removing the
// bookkeeping keys must leave the drawing keys and unrelated attributes alone.
TEST(NSAttributedStringRKExtensions, DefaultsAndBookkeepingKeys) {
    NSDictionary* defaults = RKDefaultTextAttributes();
    EXPECT_EQ(RKDefaultTextAttributes(), defaults);
    EXPECT_EQ(numberValue(defaults->objectForKey(kCTStrokeWidthAttributeName)), 0);
    EXPECT_TRUE(defaults->objectForKey(kCTStrokeColorAttributeName));
    EXPECT_TRUE(defaults->objectForKey(WJBackgroundColorAttributeName));
    EXPECT_EQ(cast<NSArray>(defaults->objectForKey(RKInheritedStyles))->count(), 0u);
    EXPECT_EQ(cast<WJFontDescriptor>(defaults->objectForKey(WJFontDescriptorAttributeName))->size(), 12);
    // The attachment attribute's default is the null object, which stands for no attachment.
    EXPECT_FALSE(defaults->objectForKey(WJAttachmentAttributeName));
    EXPECT_FALSE(defaults->objectForKey(WJLinkAttributeName));

    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    style->setValue_forAttributeKey(HVColor::redColor(), NS("text-background-color"));
    style->setInheritedStyles(NSArray::arrayWithObject(fixture.named("Body")));
    // The two appended pieces have different attributes and so form two runs, which makes the
    // removal go beyond the first one.
    auto text = make<NSMutableAttributedString>(NS("ab"), NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style));
    text->appendAttributedString(make<NSAttributedString>(NS("c"), NSDictionary::dictionaryWithObject_forKey(NS("x"), NS("plain"))));
    RKRemoveStyleTextAttributes(text);
    NSDictionary* stripped = text->attributesAtIndex_effectiveRange(0, nullptr);
    // A stroke width of 0 writes no stroke colour, so that key has nothing to remove here.
    for (NSString* key : {RKInheritedStyles, WJFontDescriptorAttributeName, RKOriginalWJForegroundColorAttributeName,
                          RKOriginalWJBackgroundColorAttributeName, RKOriginalWJUnderlineColorAttributeName,
                          RKOriginalWJStrikethroughColorAttributeName})
        EXPECT_FALSE(stripped->objectForKey(key)) << key->UTF8String();
    EXPECT_TRUE(stripped->objectForKey(WJBackgroundColorAttributeName));
    EXPECT_TRUE(stripped->objectForKey(kCTFontAttributeName));
    // Index 2 is the "c", whose one attribute is no bookkeeping key and has to survive.
    EXPECT_EQ(text->attributesAtIndex_effectiveRange(2, nullptr)->count(), 1u);
}
