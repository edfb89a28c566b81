/*
 * Turns 64-bit numbers into 11-character identifiers and checks text against the identifier rules.
 * A random identifier is one random draw passed through the same fixed conversion.
 */
#include "foundation/XML/TQXMLIdentifier.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "foundation/Base/TQRandom.h"

namespace {

constexpr char16_t alphabet[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
constexpr size_t identifierLength = 11;

// Combining marks count as letters here, so they may also start an identifier.
constexpr uint32_t letterCategories = U_GC_L_MASK | U_GC_M_MASK;
constexpr uint32_t alphanumericCategories = letterCategories | U_GC_N_MASK;

bool inCategories(UChar32 c, uint32_t mask) { return (U_GET_GC_MASK(c) & mask) != 0; }

}  // namespace

Ref<NSString> TQXMLIdentifierFromUInt64(uint64_t value) {
    std::u16string text(identifierLength, u'\0');
    text[0] = alphabet[value & 0xF];
    // Character k reads six bits from bit 6k-2 on: bits 4-9 for k = 1, bits 58-63 for k = 10. With
    // the first four that makes 4 + 10 * 6 = 64.
    for (size_t k = 1; k < identifierLength; ++k)
        text[k] = alphabet[(value >> (6 * k - 2)) & 0x3F];
    return make<NSString>(std::move(text));
}

Ref<NSString> TQXMLCreateRandomIdentifier() { return TQXMLIdentifierFromUInt64(TQRandomNextUInt64()); }

bool TQXMLIsValidIdentifier(NSString* string) {
    if (!string || string->length() == 0)
        return false;
    std::u16string_view text = string->characters();
    int32_t length = int32_t(text.size());
    int32_t offset = 0;
    UChar32 c;
    // Joins a surrogate pair into one code point; a lone surrogate comes back as itself and is in
    // none of the accepted categories.
    U16_NEXT(text.data(), offset, length, c);
    if (c != u':' && c != u'_' && !inCategories(c, letterCategories))
        return false;
    while (offset < length) {
        U16_NEXT(text.data(), offset, length, c);
        if (c != u'.' && c != u'-' && c != u'_' && c != u':' && !inCategories(c, alphanumericCategories))
            return false;
    }
    return true;
}
