/*
 * Checks how a style's separate values become tab stops, paragraph styles and font descriptors and
 * return from them, and how text attribute caches and flattened styles behave when styles change.
 * Tests that need styles make them in a StyleFixture of their own, so no test depends on what
 * another left behind. Values go in through the setters, or through parsed XML where out-of-range
 * ones must get past them. Results are read in two ways: localValueForAttributeKey shows what the
 * style itself holds, and the other getters show the effective value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"
#include "styled-text/Text/WJParagraphStyle.h"

using namespace style_test;

namespace style_text_attributes_test {

struct TabExpectation {
    float location;
    WJTextTabType type;
};

// Dereferences the list, so a text without a readable tab stop must give an empty list and not
// null.
std::vector<TabExpectation> tabsOf(NSArray* tabs) {
    std::vector<TabExpectation> read;
    for (const id& object : *tabs) {
        auto* tab = cast<WJTextTab>(object.get());
        read.push_back({tab->location(), tab->tabStopType()});
    }
    return read;
}

// The style read from "<style>BODY</style>": values read from an archive are stored unchecked.
Ref<RKStyle> archivedStyle(StyleFixture& fixture, const std::string& body) {
    // The body is put into the XML as it is, so it must be well-formed and already escaped.
    Ref<TQXMLDocument> document = vorn_test::parseDocument("<style>" + body + "</style>");
    return RKStyle::styleFromXML(document->cursor(), fixture.context, nullptr);
}

}  // namespace style_text_attributes_test
using namespace style_text_attributes_test;

// Reads each text into tab stops, compares them one by one, then writes them out again. The
// written text can differ from the one read: "10X,20RL,30" comes back as "10L,20L".
TEST(RKStyleTextAttributes, TabStopTextReadsForgivinglyAndWritesBack) {
    struct Case {
        const char* text;
        std::vector<TabExpectation> tabs;
        const char* written;
        bool logsComma;
    };
    // With "28L;56R" the reader keeps 28L, finds a semicolon where a comma should be, logs that
    // and drops the rest. A list that ends because of a bad number or a missing type logs no such
    // message.
    const Case cases[] = {
        {"28L,56.5R,84C,112D",
         {{28, WJLeftTabStopType}, {56.5, WJRightTabStopType}, {84, WJCenterTabStopType}, {112, WJDecimalTabStopType}},
         "28L,56.5R,84C,112D",
         false},
        {"28L;56R", {{28, WJLeftTabStopType}}, "28L", true},
        {"", {}, "", false},
        // Any letters other than R, C and D make a left tab; a missing type or location ends the list.
        {"10X,20RL,30", {{10, WJLeftTabStopType}, {20, WJLeftTabStopType}}, "10L,20L", false},
        {"-5R,1e+06C", {{-5, WJRightTabStopType}, {1e6f, WJCenterTabStopType}}, "-5R,1e+06C", false},
        // A location that is no finite number ends the list like any other unreadable text.
        {"28L,1e999R,40C", {{28, WJLeftTabStopType}}, "28L", false},
        {"28L,nanR", {{28, WJLeftTabStopType}}, "28L", false},
        {"infL", {}, "", false},
    };
    for (const Case& c : cases) {
        Ref<NSArray> tabs;
        // The log is captured around the reading alone, so nothing that the writing below might
        // log is counted.
        std::string log = logOf([&] { tabs = RKStyle::tabStopsForString(NSString::stringWithUTF8String(c.text)); });
        std::vector<TabExpectation> read = tabsOf(tabs);
        // Equal lengths are needed before the loop indexes both lists. A failure here ends the
        // whole test, not just this case.
        ASSERT_EQ(read.size(), c.tabs.size()) << c.text;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].location, c.tabs[i].location) << c.text;
            EXPECT_EQ(read[i].type, c.tabs[i].type) << c.text;
        }
        EXPECT_STREQ(RKStyle::stringForTabStops(tabs)->UTF8String().c_str(), c.written);
        EXPECT_EQ(log.find("Expected ',' when parsing tab stop list") != std::string::npos, c.logsComma) << c.text;
    }
    // The default tab stops go through their text and come back as the one shared list.
    NSArray* defaults = WJParagraphStyle::defaultTabStops();
    // Compares pointers: an equal list is not enough, it has to be the same object.
    EXPECT_EQ(RKStyle::tabStopsForString(RKStyle::stringForTabStops(defaults)).get(), defaults);
}

TEST(RKStyleTextAttributes, ParagraphStyleConvertsBothWaysWithTheTailIndentNegated) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    // Positive in the style; the paragraph style must show it as -36.
    style->setValue_forAttributeKey(number(36), NS("paragraph-tail-indent"));
    style->setValue_forAttributeKey(NS("center"), NS("paragraph-alignment"));
    style->setValue_forAttributeKey(NS("right-to-left"), NS("paragraph-base-writing-direction"));
    style->setValue_forAttributeKey(NS("28L,56.5R"), NS("paragraph-tab-stops"));
    style->setValue_forAttributeKey(number(4), NS("paragraph-spacing-before"));
    Ref<WJMutableParagraphStyle> paragraph = style->newParagraphStyle();
    EXPECT_EQ(paragraph->tailIndent(), -36);
    // The names have become numbers: "center" is 2 here, and "right-to-left" is 1 on the next
    // line.
    EXPECT_EQ(paragraph->alignment(), 2u);
    EXPECT_EQ(paragraph->baseWritingDirection(), 1);
    EXPECT_EQ(paragraph->paragraphSpacingBefore(), 4);
    EXPECT_EQ(tabsOf(paragraph->tabStops()).size(), 2u);
    // A default style keeps the default paragraph style's writing direction.
    EXPECT_EQ(fixture.style()->newParagraphStyle()->baseWritingDirection(),
              WJParagraphStyle::defaultParagraphStyle()->baseWritingDirection());

    // Back: values are clamped to their extents, enumerations named, and what equals the
    // defaults is not kept.
    auto source = make<WJMutableParagraphStyle>();
    // Two of these lie outside their extents. The head indent of 5000 must come back as 1000, and
    // the multiple of -2 must leave no local value once clamped, since it then equals the default.
    source->setTailIndent(-36);
    source->setHeadIndent(5000);
    source->setLineHeightMultiple(-2);
    source->setAlignment(3);
    Ref<RKStyle> back = fixture.style();
    back->setParagraphStyle(source);
    EXPECT_EQ(numberValue(back->localValueForAttributeKey(NS("paragraph-tail-indent"))), 36);
    EXPECT_EQ(numberValue(back->localValueForAttributeKey(NS("paragraph-head-indent"))), 1000);
    EXPECT_FALSE(back->localValueForAttributeKey(NS("paragraph-line-height-multiple")));
    EXPECT_TRUE(cast<NSString>(back->localValueForAttributeKey(NS("paragraph-alignment")))->isEqualToString(NS("justified")));
    // The source was given neither tab stops nor a direction, so setParagraphStyle wrote their
    // defaults and then removed them as redundant.
    EXPECT_FALSE(back->localValueForAttributeKey(NS("paragraph-tab-stops")));
    EXPECT_FALSE(back->localValueForAttributeKey(NS("paragraph-base-writing-direction")));
}

TEST(RKStyleTextAttributes, FontValuesAreClampedWhereverTheyCameFrom) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    // Both ends are checked on the stored value, which shows that the setter clamps before it
    // stores and does not leave it to the getter.
    style->setFontSize(0);
    EXPECT_EQ(numberValue(style->localValueForAttributeKey(NS("font-size"))), 1);
    style->setFontSize(100000);
    EXPECT_EQ(numberValue(style->localValueForAttributeKey(NS("font-size"))), 65536);

    // An archive keeps what it read; readers clamp it, and a not-a-number reads as the default.
    struct Case {
        const char* stored;
        float size;
    };
    // The stored text is used for the font size and for the head indent alike. Size runs from 1 to
    // 65536, so "0" and "-5" read as 1, "1e30" as 65536, "NaN" as the default 12, and "30" stays.
    for (const Case& c : {Case{"0", 1}, Case{"-5", 1}, Case{"1e30", 65536}, Case{"NaN", 12}, Case{"30", 30}}) {
        Ref<RKStyle> archived = archivedStyle(
            fixture, std::string("<value key=\"font-size\">") + c.stored + "</value><value key=\"font-weight\">99</value>"
                     "<value key=\"paragraph-head-indent\">" + c.stored + "</value>");
        // The value must still be there as a local one: loading does not throw out a bad value,
        // only reading corrects it.
        EXPECT_TRUE(archived->localValueForAttributeKey(NS("font-size"))) << c.stored;
        EXPECT_EQ(archived->fontSize(), c.size) << c.stored;
        Ref<WJFontDescriptor> descriptor = archived->newFontDescriptor();
        EXPECT_EQ(descriptor->size(), c.size) << c.stored;
        // The stored weight of 99 is beyond the extent, and the clamped weight must still count as
        // bold.
        EXPECT_TRUE(descriptor->bold()) << c.stored;
        float indent = archived->newParagraphStyle()->headIndent();
        // Checks only that the result is finite and within -1000 to 1000, which has to hold for
        // "1e30" and "NaN" as well.
        EXPECT_TRUE(std::isfinite(indent) && indent >= -1000 && indent <= 1000) << c.stored;
    }

    // A descriptor sets every font value but keeps none equal to what the style inherits.
    Ref<RKStyle> fromFont = fixture.style();
    // Size 18, weight 9 and italic differ from the defaults; the family and the two remaining
    // flags do not, so a local value for family or condensed would be a surplus.
    fromFont->setFontDescriptor(WJFontDescriptor::initWithFamily_size_weight_italic_condensed_fixedPitch(
        NS("Helvetica"), 18, 9, true, false, false));
    EXPECT_EQ(fromFont->fontSize(), 18);
    EXPECT_EQ(numberValue(fromFont->localValueForAttributeKey(NS("font-weight"))), 9);
    EXPECT_TRUE(fromFont->hasLocallyDefinedFontDescriptorAttributeKeys());
    EXPECT_FALSE(fromFont->localValueForAttributeKey(NS("font-family")));
    EXPECT_FALSE(fromFont->localValueForAttributeKey(NS("font-condensed")));
    // The counterpart of the check above: a local size alone does not count as a font descriptor
    // key.
    Ref<RKStyle> sizeOnly = fixture.style();
    sizeOnly->setFontSize(20);
    EXPECT_FALSE(sizeOnly->hasLocallyDefinedFontDescriptorAttributeKeys());
    for (NSString* key : {NS("font-family"), NS("font-size"), NS("font-weight"), NS("font-italic"), NS("font-condensed"),
                          NS("font-fixed-pitch")})
        EXPECT_TRUE(RKIsFontAttributeKey(key)) << key->UTF8String();
    // Starting with "font-" is not enough; only the six keys just listed belong to the font
    // descriptor.
    EXPECT_FALSE(RKIsFontAttributeKey(NS("font-narrow")));
    EXPECT_FALSE(RKIsFontAttributeKey(NS("font-fill")));
}

TEST(RKStyleTextAttributes, CachingStyleIsTheOneThatAddsSomething) {
    StyleFixture fixture;
    Ref<RKStyle> base = fixture.style();
    base->setFontSize(14);
    // Neither over nor overOver has a value of its own, so the search passes through both and ends
    // at base.
    Ref<RKStyle> over = fixture.style(NSArray::arrayWithObject(base));
    Ref<RKStyle> overOver = fixture.style(NSArray::arrayWithObject(over));
    // Empty styles over one chain share the first style that holds values.
    EXPECT_EQ(over->styleForTextAttributeCaching(), base.get());
    EXPECT_EQ(overOver->styleForTextAttributeCaching(), base.get());
    // Two cascade styles, but both lead to base, so sharing is still possible.
    Ref<RKStyle> both = fixture.style(NSArray::arrayWithObjects({over, overOver}));
    EXPECT_EQ(both->styleForTextAttributeCaching(), base.get());
    Ref<RKStyle> other = fixture.style();
    other->setFontSize(9);
    // Here base and other each hold a size and are their own caching styles. The two answers
    // differ, so split must fall back to itself.
    Ref<RKStyle> split = fixture.style(NSArray::arrayWithObjects({base, other}));
    EXPECT_EQ(split->styleForTextAttributeCaching(), split.get());
    // A style with a value of its own, or with an inherited style, is its own caching style.
    Ref<RKStyle> own = fixture.style(NSArray::arrayWithObject(base));
    own->setValue_forAttributeKey(number(1), NS("font-italic"));
    EXPECT_EQ(own->styleForTextAttributeCaching(), own.get());
    // Holds no value, only a link to a named style, which shows that such a link alone keeps a
    // style from counting as empty.
    Ref<RKStyle> inheriting = fixture.style(NSArray::arrayWithObject(base));
    inheriting->setInheritedStyles(NSArray::arrayWithObject(fixture.named("Body")));
    EXPECT_EQ(inheriting->styleForTextAttributeCaching(), inheriting.get());
    // With no cascade style to pass the question to, an empty style answers with itself.
    EXPECT_EQ(fixture.style()->styleForTextAttributeCaching()->isEmpty(), true);
}

TEST(RKStyleTextAttributes, CacheIsHiddenDuringAChangeAndDroppedByIt) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    Ref<RKStyle> dependent = fixture.style(NSArray::arrayWithObject(style));
    // Done before the caches are filled, because a change drops the cache of the style it touches.
    // The own size also keeps dependent from being an empty style.
    dependent->setFontSize(30);
    style->setCachedTextAttributes(NSDictionary::dictionaryWithObject_forKey(NS("v"), NS("k")));
    dependent->setCachedTextAttributes(NSDictionary::dictionaryWithObject_forKey(NS("v"), NS("k")));
    // Shows that the cache can be read outside a change; without this, the later checks for its
    // absence would prove nothing.
    ASSERT_TRUE(style->cachedTextAttributes());
    RecordingListener listener;
    bool hiddenDuringChange = false;
    // Runs before the value changes, and both caches must already read as absent then, that of the
    // changed style and that of the dependent one. If the message never came, the flag would stay
    // false and the test would fail.
    listener.onWill = [&](RKStyle*, uint32_t) {
        hiddenDuringChange = !style->cachedTextAttributes() && !dependent->cachedTextAttributes();
    };
    // Listens to the dependent style only, so the message has to arrive through the dependency.
    dependent->addListener(&listener);
    style->setValue_forAttributeKey(number(1), NS("font-italic"));
    dependent->removeListener(&listener);
    EXPECT_TRUE(hiddenDuringChange);
    EXPECT_FALSE(style->cachedTextAttributes());
    EXPECT_FALSE(dependent->cachedTextAttributes());
}

TEST(RKStyleTextAttributes, FlattenedStyleKeepsTheValuesOfItsMoment) {
    StyleFixture fixture;
    Ref<RKNamedStyle> body = fixture.named("Body");
    body->setFontSize(20);
    Ref<RKStyle> base = fixture.style();
    base->setValue_forAttributeKey(NS("Times"), NS("font-family"));
    Ref<RKStyle> style = fixture.style(NSArray::arrayWithObject(base));
    style->setInheritedStyles(NSArray::arrayWithObject(body));
    // Taken while the size is 20 and the family is Times; the two changes that follow must reach
    // style but not flat.
    Ref<RKStyle> flat = style->newFlattenedStyle();
    body->setFontSize(40);
    base->setValue_forAttributeKey(NS("Courier"), NS("font-family"));
    EXPECT_EQ(style->fontSize(), 40);
    EXPECT_EQ(flat->fontSize(), 20);
    EXPECT_TRUE(cast<NSString>(flat->valueForAttributeKey(NS("font-family")))->isEqualToString(NS("Times")));
    EXPECT_TRUE(flat->inheritedStyles().empty());
    EXPECT_TRUE(flat->cascadeStyles().empty());
    // The default is not copied into the flattened style, yet the next line still reads 0, which
    // then comes from the registry.
    EXPECT_FALSE(flat->localValueForAttributeKey(NS("font-italic")));
    EXPECT_EQ(numberValue(flat->valueForAttributeKey(NS("font-italic"))), 0);
    // An unregistered key raises the error on a flattened style too and is not answered with null.
    EXPECT_EQ(reasonOf([&] { flat->valueForAttributeKey(NS("no-such-key")); }),
              "Attempted to look up the value for an unregistered style attribute 'no-such-key'");
}
