/*
 * Drives a style through the font and paragraph interfaces the inspectors use, then checks both
 * what those interfaces read back and what the style stores as its own. The stored form matters
 * because numbers go in but names are kept. Null is passed for each slice, as the style ignores
 * it.
 */
#include <gtest/gtest.h>

#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"

using namespace style_test;

namespace {

// Reads only the style's own value, so "absent" means that nothing is set locally, even though the
// effective value may still come from a default.
std::string localName(RKStyle* style, const char* key) {
    auto* name = cast<NSString>(style->localValueForAttributeKey(NSString::stringWithUTF8String(key)));
    return name ? name->UTF8String() : "absent";
}

}  // namespace

TEST(RKStyleInspection, UnderlineAndStrikethroughTravelAsTheirTablesNumbers) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    YJIFontInspection* inspection = style.get();
    EXPECT_EQ(inspection->underlineStyleForInspectorSlice(nullptr), 0);

    style->setValue_forAttribute(NS("double"), RKUnderlineStyleStyleAttribute);
    // The numbers belong to the enum table and are not consecutive positions: "double" is 9, while
    // 1 is "single" and 2 is "thick".
    EXPECT_EQ(inspection->underlineStyleForInspectorSlice(nullptr), 9);
    inspection->setUnderlineStyle_fromInspectorSlice(1, nullptr);
    EXPECT_EQ(localName(style, "underline-style"), "single");

    inspection->setStrikethroughStyle_fromInspectorSlice(2, nullptr);
    EXPECT_EQ(localName(style, "strikethrough-style"), "thick");
    EXPECT_EQ(inspection->strikethroughStyleForInspectorSlice(nullptr), 2);
    // Back to the default leaves nothing of the style's own.
    inspection->setStrikethroughStyle_fromInspectorSlice(0, nullptr);
    EXPECT_EQ(localName(style, "strikethrough-style"), "absent");

    // No underline kind has the number 5, so the setter raises and the "single" set earlier must
    // survive.
    EXPECT_THROW(inspection->setUnderlineStyle_fromInspectorSlice(5, nullptr), NSException);
    EXPECT_EQ(localName(style, "underline-style"), "single");
}

TEST(RKStyleInspection, FontSizeIsClampedAndFontsAndParagraphsGoThroughTheStyle) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    YJIFontInspection* font = style.get();
    YJIParagraphInspection* paragraph = style.get();

    // Each pair is the size set and the size expected back: 0 and -5 rise to the minimum of 1, 24
    // is kept, and 1e7 falls to the maximum of 65536.
    for (auto [set, read] : {std::pair{0.f, 1.f}, {-5.f, 1.f}, {24.f, 24.f}, {1e7f, 65536.f}}) {
        font->setFontSize_fromInspectorSlice(set, nullptr);
        EXPECT_EQ(font->fontSizeForInspectorSlice(nullptr), read) << set;
    }

    font->setFontDescriptor_fromInspectorSlice(WJFontDescriptor::initWithFamily_size(NS("Courier"), 18), nullptr);
    Ref<WJFontDescriptor> descriptor = font->fontDescriptorForInspectorSlice(nullptr);
    EXPECT_EQ(descriptor->family()->UTF8String(), std::string("Courier"));
    EXPECT_EQ(descriptor->size(), 18);

    Ref<WJMutableParagraphStyle> centred = WJMutableParagraphStyle::defaultParagraphStyle();
    centred->setAlignment(2);
    paragraph->setParagraphStyle_fromInspectorSlice(centred, nullptr);
    EXPECT_EQ(paragraph->paragraphStyleForInspectorSlice(nullptr)->alignment(), 2u);
    EXPECT_EQ(localName(style, "paragraph-alignment"), "center");
}
