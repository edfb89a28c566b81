/*
 * Runs the paragraph style fixup over a table of short texts whose styles, before and after, are
 * written as strings of letters. styled() turns a row's text and letters into an attributed
 * string, the fixup changes that string in place, and styles() reads it back into letters for the
 * comparison. Letters stand for UTF-16 units, so a terminator of \r\n takes two of them.
 */
#include "ui-library/TextLayout/YJITextLayoutFixupParagraphStyles.h"

#include <gtest/gtest.h>

#include "platform/CoreText/CoreText.h"

namespace {

Ref<CTParagraphStyle> aligned(CTTextAlignment alignment) {
    CTParagraphStyleSetting setting{kCTParagraphStyleSpecifierAlignment, sizeof alignment, &alignment};
    return CTParagraphStyleCreate(&setting, 1);
}

// One letter a character: the text, and the style of each character by a letter of its own
// ('L' left, 'R' right, 'C' centred, '.' none).
Ref<NSMutableAttributedString> styled(const std::u16string& characters, const std::string& styles) {
    static Ref<CTParagraphStyle> left = aligned(kCTTextAlignmentLeft), right = aligned(kCTTextAlignmentRight),
                                 centre = aligned(kCTTextAlignmentCenter);
    auto string = make<NSMutableAttributedString>(NSString::stringWithUTF16(characters).get());
    // There must be no more letters than the text has units, as each letter sets the attributes at
    // its own index.
    for (size_t i = 0; i < styles.size(); ++i) {
        CTParagraphStyle* style = styles[i] == 'L' ? left.get() : styles[i] == 'R' ? right.get() : styles[i] == 'C' ? centre.get() : nullptr;
        if (style)
            string->setAttributes_range(NSDictionary::dictionaryWithObject_forKey(style, kCTParagraphStyleAttributeName).get(),
                                        NSMakeRange(i, 1));
    }
    return string;
}

std::string styles(NSAttributedString* string) {
    std::string letters;
    for (NSUInteger i = 0; i < string->length(); ++i) {
        auto* style = cast<CTParagraphStyle>(
            string->attributesAtIndex_effectiveRange(i, nullptr)->objectForKey(kCTParagraphStyleAttributeName));
        // Stays natural if the style holds no alignment; that would read as 'C' below, since only
        // left and right are told apart from the rest.
        CTTextAlignment alignment = kCTTextAlignmentNatural;
        if (style)
            CTParagraphStyleGetValueForSpecifier(style, kCTParagraphStyleSpecifierAlignment, sizeof alignment, &alignment);
        letters += !style ? '.' : alignment == kCTTextAlignmentLeft ? 'L' : alignment == kCTTextAlignmentRight ? 'R' : 'C';
    }
    return letters;
}

TEST(YJITextLayoutFixupParagraphStyles, EachParagraphEndsWithOneStyle) {
    // In the row LRRCLLRR the paragraphs are LRR, CLL and RR; the letters before the two
    // terminators carry R and L, and the unterminated last paragraph ends in R, giving RRRLLLRR.
    // In the row .RR the first paragraph is the terminator alone and its first unit has no style,
    // so the R on its second unit is expected to go.
    const struct {
        const char* name;
        std::u16string text;
        std::string before, after;
    } cases[] = {
        {"the last letter's style wins", u"ab\n", "LR.", "RRR"},
        {"no style anywhere stays none", u"ab\ncd", ".....", "....."},
        {"one style already", u"ab\ncd\n", "LLLRRR", "LLLRRR"},
        {"each paragraph on its own", u"ab\ncd\nef", "LRRCLLRR", "RRRLLLRR"},
        {"a last letter without a style takes the one before its stretch", u"abc\n", "LR..", "RRRR"},
        {"the last paragraph without a terminator", u"a\nbc", "LLCR", "LLRR"},
        {"a terminator of two characters", u"ab\r\ncd", "LLRRCC", "LLLLCC"},
        {"a paragraph of a two-character terminator alone, split", u"\r\nx", "LRR", "LLR"},
        {"the same at the very start, with no style first", u"\r\nx", ".RR", "..R"},
        {"paragraph separator", u"ab\u2029c", "LRLC", "RRRC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<NSMutableAttributedString> string = styled(c.text, c.before);
        YJITextLayoutFixupParagraphStyles(string.get());
        EXPECT_EQ(styles(string.get()), c.after);
        EXPECT_EQ(string->characters(), c.text);
    }
    auto empty = make<NSMutableAttributedString>();
    YJITextLayoutFixupParagraphStyles(empty.get());
    EXPECT_EQ(empty->length(), 0u);
}

}  // namespace
