/*
 * Encodes one code point as UTF-16 in a new string held by the caller, and hands out the fixed
 * symbols as plain pointers to shared literals.
 */
#include "foundation/OpenStepExtensions/NSString+TQUnicodeCharacters.h"

Ref<NSString> NSString_TQUnicodeCharacters::stringWithCharacter(uint32_t character) {
    if (character <= 0xFFFF)
        return make<NSString>(std::u16string(1, char16_t(character)));
    uint32_t offset = character - 0x10000;
    // The low half can take its ten bits from character itself, because 0x10000 has none of them
    // set. 0x1F600 gives offset 0xF600, so the halves are 0xD800 + 0x3D = 0xD83D and 0xDC00 +
    // 0x200 = 0xDE00.
    return make<NSString>(std::u16string{char16_t(0xD800 + ((offset >> 10) & 0x3FF)), char16_t(0xDC00 + (character & 0x3FF))});
}

NSString* NSString_TQUnicodeCharacters::horizontalEllipsisString() { return NS("\u2026"); }

NSString* NSString_TQUnicodeCharacters::leftPointingDoubleAngleQuotationMarkString() { return NS("\u00AB"); }

NSString* NSString_TQUnicodeCharacters::rightPointingDoubleAngleQuotationMarkString() { return NS("\u00BB"); }

NSString* NSString_TQUnicodeCharacters::emdashString() { return NS("\u2014"); }

NSString* NSString_TQUnicodeCharacters::endashString() { return NS("\u2013"); }

NSString* NSString_TQUnicodeCharacters::commandKeyIndicatorString() { return NS("\u2318"); }

NSString* NSString_TQUnicodeCharacters::controlKeyIndicatorString() { return NS("\u2303"); }

NSString* NSString_TQUnicodeCharacters::alternateKeyIndicatorString() { return NS("\u2325"); }

NSString* NSString_TQUnicodeCharacters::shiftKeyIndicatorString() { return NS("\u21E7"); }
