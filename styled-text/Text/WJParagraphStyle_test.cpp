/*
 * Checks paragraph styles and tab stops through their public methods. The style tests cover the
 * defaults, the conversion to CoreText and back, the handling of values out of range, and the
 * independence of copies from their source. Two helpers reduce a style to plain vectors, one of
 * the specifiers set and one of the ten lengths, so a single comparison also shows that nothing
 * else was set. The last test covers how a tab's type and its alignment map to each other.
 */
#include "styled-text/Text/WJParagraphStyle.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSLocale.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"

namespace {

// The specifiers a CoreText style holds, in their numbering.
std::vector<int> settingsOf(CTParagraphStyle* style) {
    std::vector<int> set;
    for (int specifier = 0; specifier < int(kCTParagraphStyleSpecifierCount); ++specifier) {
        if (style->isSet(CTParagraphStyleSpecifier(specifier)))
            set.push_back(specifier);
    }
    return set;
}

// The order is fixed because a test picks a length by position: the head indent is at index 2.
std::vector<float> lengthsOf(WJParagraphStyle* style) {
    return {style->lineSpacing(),        style->paragraphSpacing(),  style->headIndent(),
            style->tailIndent(),         style->firstLineHeadIndent(), style->minimumLineHeight(),
            style->maximumLineHeight(),  style->lineHeightMultiple(), style->paragraphSpacingBefore(),
            style->defaultTabInterval()};
}

}  // namespace

// Also checks sharing: the default style is one object, and its tab stops are the one default
// array.
TEST(WJParagraphStyle, NewStyleHasTheDefaults) {
    auto style = make<WJParagraphStyle>();
    EXPECT_EQ(style->alignment(), 4u);
    EXPECT_EQ(style->baseWritingDirection(), 0);
    EXPECT_EQ(lengthsOf(style), std::vector<float>(10, 0));
    NSArray* tabs = style->tabStops();
    ASSERT_EQ(tabs->count(), 12u);
    // Index 0 expects 28 and index 11 expects 336.
    for (NSUInteger i = 0; i < 12; ++i) {
        auto* tab = cast<WJTextTab>(tabs->objectAtIndex(i));
        EXPECT_EQ(tab->location(), 28.0f * float(i + 1));
        EXPECT_EQ(tab->alignment(), 0u);
        EXPECT_FALSE(tab->options());
    }
    EXPECT_EQ(WJParagraphStyle::defaultParagraphStyle(), WJParagraphStyle::defaultParagraphStyle());
    EXPECT_EQ(WJParagraphStyle::defaultParagraphStyle()->tabStops(), WJParagraphStyle::defaultTabStops());
    // Copying an immutable style gives back the same object, as its values cannot change.
    EXPECT_EQ(style->copy().get(), style.get());
}

TEST(WJParagraphStyle, ConvertsToExactlyTheSettingsThatDifferFromCoreText) {
    // The default direction is left to right, not natural: a new style writes that one setting.
    Ref<CTParagraphStyle> plain = make<WJParagraphStyle>()->copyCTParagraphStyle();
    EXPECT_EQ(settingsOf(plain), std::vector<int>{kCTParagraphStyleSpecifierBaseWritingDirection});
    EXPECT_EQ(plain->baseWritingDirection(), kCTWritingDirectionLeftToRight);
    // Tab stops are not converted, so the CoreText style does not hold the default array.
    EXPECT_TRUE(plain->tabStops() != WJParagraphStyle::defaultTabStops());

    auto natural = make<WJMutableParagraphStyle>();
    // With natural direction, natural alignment and every length 0, no setting is left to write.
    natural->setBaseWritingDirection(-1);
    EXPECT_TRUE(settingsOf(natural->copyCTParagraphStyle()).empty());

    auto centred = make<WJMutableParagraphStyle>();
    centred->setAlignment(2);
    centred->setHeadIndent(36);
    centred->setBaseWritingDirection(-1);
    Ref<CTParagraphStyle> converted = centred->copyCTParagraphStyle();
    // settingsOf lists specifiers by rising number, so alignment comes before the head indent
    // although the conversion writes the lengths first.
    EXPECT_EQ(settingsOf(converted),
              (std::vector<int>{kCTParagraphStyleSpecifierAlignment, kCTParagraphStyleSpecifierHeadIndent}));
    auto back = make<WJParagraphStyle>(converted);
    EXPECT_EQ(back->alignment(), 2u);
    EXPECT_EQ(back->headIndent(), 36);
    // The natural direction was left out of the CoreText style, so reading gives the default 0,
    // not the -1 set above.
    EXPECT_EQ(back->baseWritingDirection(), 0);
    std::vector<float> lengths(10, 0);
    lengths[2] = 36;
    EXPECT_EQ(lengthsOf(back), lengths);
    EXPECT_EQ(back->tabStops(), WJParagraphStyle::defaultTabStops());

    // Every length, right to left and a justified alignment survive the way there and back.
    auto full = make<WJMutableParagraphStyle>();
    full->setLineSpacing(1);
    full->setParagraphSpacing(2);
    full->setHeadIndent(3);
    // A negative length is written too, since only 0 is skipped.
    full->setTailIndent(-4);
    // 5.5 and 1.25 are exact in binary, so they pass through CGFloat and back to float unchanged
    // and can be compared for equality.
    full->setFirstLineHeadIndent(5.5f);
    full->setMinimumLineHeight(6);
    full->setMaximumLineHeight(7);
    full->setLineHeightMultiple(1.25f);
    full->setParagraphSpacingBefore(9);
    full->setDefaultTabInterval(10);
    full->setBaseWritingDirection(1);
    full->setAlignment(3);
    // An empty array differs from the default twelve stops, which makes it visible below that tab
    // stops do not travel.
    full->setTabStops(NSArray::array());
    Ref<CTParagraphStyle> all = full->copyCTParagraphStyle();
    // Ten lengths, the direction and the alignment.
    EXPECT_EQ(settingsOf(all).size(), 12u);
    EXPECT_FALSE(all->isSet(kCTParagraphStyleSpecifierTabStops));
    auto read = make<WJParagraphStyle>(all);
    EXPECT_EQ(lengthsOf(read), lengthsOf(full));
    EXPECT_EQ(read->baseWritingDirection(), 1);
    EXPECT_EQ(read->alignment(), 3u);
    // The converting constructor starts from the defaults, so twelve stops appear instead of the
    // empty array.
    EXPECT_EQ(read->tabStops()->count(), 12u);
}

TEST(WJParagraphStyle, ReadsOnlyWhatCoreTextHolds) {
    struct Case {
        int8_t direction;
        uint8_t alignment;
        int32_t expectedDirection;
        uint32_t expectedAlignment;
    };
    // The first three cases hold known values, which come back as given; in the last, direction 5
    // becomes natural (-1) and alignment 9 leaves the default 4.
    for (Case c : {Case{0, 0, 0, 0}, Case{1, 4, 1, 4}, Case{-1, 1, -1, 1}, Case{5, 9, -1, 4}}) {
        // The settings point into c with a size of one byte each, matching the int8_t and uint8_t
        // that the constructor reads.
        const CTParagraphStyleSetting settings[] = {
            {kCTParagraphStyleSpecifierBaseWritingDirection, 1, &c.direction},
            {kCTParagraphStyleSpecifierAlignment, 1, &c.alignment},
        };
        auto style = make<WJParagraphStyle>(CTParagraphStyleCreate(settings, 2));
        EXPECT_EQ(style->baseWritingDirection(), c.expectedDirection) << int(c.direction);
        EXPECT_EQ(style->alignment(), c.expectedAlignment) << int(c.alignment);
    }
}

TEST(WJParagraphStyle, MutableStylesAreCopiesOfTheirOwn) {
    Ref<WJMutableParagraphStyle> first = WJMutableParagraphStyle::defaultParagraphStyle();
    Ref<WJMutableParagraphStyle> second = WJMutableParagraphStyle::defaultParagraphStyle();
    // Separate objects are needed because setters change them in place; the checks below show that
    // neither the second copy nor the shared default follows the first.
    EXPECT_NE(first.get(), second.get());
    first->setAlignment(1);
    first->setLineSpacing(3);
    EXPECT_EQ(second->alignment(), 4u);
    EXPECT_EQ(WJParagraphStyle::defaultParagraphStyle()->alignment(), 4u);
    EXPECT_EQ(WJParagraphStyle::defaultParagraphStyle()->lineSpacing(), 0);

    // A copy of a mutable style keeps the values of the moment.
    Ref<WJParagraphStyle> snapshot = cast<WJParagraphStyle>(first->copy());
    // The cast gives null because copy() makes a plain WJParagraphStyle, which has no setters.
    EXPECT_FALSE(cast<WJMutableParagraphStyle>(snapshot.get()));
    first->setAlignment(2);
    EXPECT_EQ(snapshot->alignment(), 1u);
    EXPECT_EQ(snapshot->lineSpacing(), 3);

    Ref<WJMutableParagraphStyle> editable = cast<WJMutableParagraphStyle>(snapshot->mutableCopy());
    ASSERT_TRUE(editable);
    EXPECT_EQ(editable->alignment(), 1u);
    // A null source gives the defaults, here the natural alignment.
    EXPECT_EQ(make<WJMutableParagraphStyle>(nullptr)->alignment(), 4u);

    // The tab stops given are copied.
    auto tabs = NSMutableArray::array();
    tabs->addObject(make<WJTextTab>(2, 50, nullptr));
    editable->setTabStops(tabs);
    // Added to the caller's array after the setter ran, so the style must still count one stop.
    tabs->addObject(make<WJTextTab>(1, 90, nullptr));
    EXPECT_EQ(editable->tabStops()->count(), 1u);
    NSArray* kept = editable->tabStops();
    // Passing the style its own array must leave that array in place, not replace it with a copy.
    editable->setTabStops(kept);
    EXPECT_EQ(editable->tabStops(), kept);
}

TEST(WJTextTab, TypesAndAlignments) {
    struct Case {
        uint32_t type;
        uint32_t alignment;
        uint32_t tabStopType;
    };
    // Type 3, decimal, is stored as a right-aligned tab (1) and is told apart from type 1 by its
    // options; the unknown type 7 falls back to left.
    for (Case c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 1, 3}, Case{7, 0, 0}}) {
        Ref<WJTextTab> tab = WJTextTab::initWithType_location(WJTextTabType(c.type), 72);
        EXPECT_EQ(tab->alignment(), c.alignment) << c.type;
        EXPECT_EQ(tab->tabStopType(), c.tabStopType) << c.type;
        EXPECT_EQ(tab->location(), 72);
        EXPECT_EQ(tab->options() != nullptr, c.type == 3) << c.type;
    }
    Ref<WJTextTab> decimal = WJTextTab::initWithType_location(WJDecimalTabStopType, 10);
    auto* terminators = cast<NSCharacterSet>(decimal->options()->objectForKey(WJTabColumnTerminatorsAttributeName));
    ASSERT_TRUE(terminators);
    // The separator comes from the current locale, so the test holds whether that uses a point or
    // a comma.
    Ref<NSString> separator = cast<NSString>(NSLocale::currentLocale()->objectForKey(NSLocaleDecimalSeparator));
    ASSERT_TRUE(separator);
    EXPECT_TRUE(terminators->characterIsMember(separator->characterAtIndex(0)));
    EXPECT_FALSE(terminators->characterIsMember(u'x'));

    // Justified and natural tabs count as left ones; terminators make a decimal tab only when right.
    EXPECT_EQ(make<WJTextTab>(3, 0, nullptr)->tabStopType(), WJLeftTabStopType);
    EXPECT_EQ(make<WJTextTab>(4, 0, nullptr)->tabStopType(), WJLeftTabStopType);
    // The same terminators on a centred tab leave it centred.
    EXPECT_EQ(make<WJTextTab>(2, 0, decimal->options())->tabStopType(), WJCenterTabStopType);
}
