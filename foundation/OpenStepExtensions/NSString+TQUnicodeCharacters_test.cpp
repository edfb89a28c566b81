/*
 * Checks the UTF-16 encoding on both sides of U+10000, then runs the symbol getters through one
 * table of function pointers and expected code units.
 */
#include "foundation/OpenStepExtensions/NSString+TQUnicodeCharacters.h"

#include <gtest/gtest.h>

TEST(NSStringTQUnicodeCharacters, CharactersAndSharedSymbols) {
    EXPECT_EQ(NSString_TQUnicodeCharacters::stringWithCharacter(0x1F600)->characters(), std::u16string(u"\xD83D\xDE00"));
    EXPECT_EQ(NSString_TQUnicodeCharacters::stringWithCharacter(0xE9)->characters(), std::u16string(u"\u00E9"));
    // The first code point that needs a pair: its offset is 0, so both halves are the bare bases
    // 0xD800 and 0xDC00.
    EXPECT_EQ(NSString_TQUnicodeCharacters::stringWithCharacter(0x10000)->characters(), std::u16string(u"\xD800\xDC00"));

    // A new symbol getter needs a row here to be covered by the loop below.
    const std::pair<NSString* (*)(), char16_t> shared[] = {
        {&NSString_TQUnicodeCharacters::horizontalEllipsisString, 0x2026},
        {&NSString_TQUnicodeCharacters::leftPointingDoubleAngleQuotationMarkString, 0x00AB},
        {&NSString_TQUnicodeCharacters::rightPointingDoubleAngleQuotationMarkString, 0x00BB},
        {&NSString_TQUnicodeCharacters::emdashString, 0x2014},
        {&NSString_TQUnicodeCharacters::endashString, 0x2013},
        {&NSString_TQUnicodeCharacters::commandKeyIndicatorString, 0x2318},
        {&NSString_TQUnicodeCharacters::controlKeyIndicatorString, 0x2303},
        {&NSString_TQUnicodeCharacters::alternateKeyIndicatorString, 0x2325},
        {&NSString_TQUnicodeCharacters::shiftKeyIndicatorString, 0x21E7},
    };
    for (const auto& [get, character] : shared) {
        EXPECT_EQ(get()->characters(), std::u16string(1, character));
        // Compares pointers, not text, so a getter that made a new string for each call would
        // fail.
        EXPECT_EQ(get(), get());
    }
}
