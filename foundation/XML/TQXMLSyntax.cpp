/*
 * Checks UTF-16 text against the XML rules for names and characters. scanName() walks a name once
 * and both name checks build on it: one ignores the colon data it gathers, the other uses it to
 * demand at most one colon with a valid local name behind it. The character check is a separate
 * loop over code units.
 */
#include "foundation/XML/TQXMLSyntax.h"

#include <unicode/utf16.h>

#include <array>
#include <cstdint>

namespace {

// U+00D7 and U+00F7, the multiplication and division signs, fall in the gaps between the ranges
// and so are refused.
constexpr bool isNameStartCharacter(UChar32 c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

constexpr bool isNameCharacter(UChar32 c) {
    return isNameStartCharacter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// For each ASCII character: 1 when it may start a name, 2 when it may stand later in one.
constexpr auto kASCIINameClasses = [] {
    // 'a' gets 3, '-' gets 2 since it may not come first, and a space gets 0.
    std::array<uint8_t, 128> classes{};
    for (char16_t c = 0; c < 128; ++c)
        classes[c] = (isNameStartCharacter(c) ? 1 : 0) | (isNameCharacter(c) ? 2 : 0);
    return classes;
}();

// Whether the text is a name; counts its colons and notes where the first stands. Names are
// mostly ASCII, which a table answers.
bool scanName(std::u16string_view name, size_t& colons, size_t& firstColon) {
    colons = 0;
    firstColon = 0;
    // U16_NEXT works with int32_t offsets, so a size that does not survive the cast is refused
    // along with an empty name; 2^32 + 1 would otherwise be scanned as length 1.
    int32_t length = static_cast<int32_t>(name.size());
    if (length == 0 || static_cast<size_t>(length) != name.size())
        return false;
    for (int32_t offset = 0; offset < length;) {
        int32_t start = offset;
        UChar32 c = name[static_cast<size_t>(offset)];
        if (c < 0x80) {
            ++offset;
            if (!(kASCIINameClasses[static_cast<size_t>(c)] & (start == 0 ? 1 : 2)))
                return false;
        } else {
            // Reads the whole code point from offset and moves offset past its one or two units;
            // an unpaired surrogate comes back as itself and is refused.
            U16_NEXT(name.data(), offset, length, c);
            if (U_IS_SURROGATE(c) || !(start == 0 ? isNameStartCharacter(c) : isNameCharacter(c)))
                return false;
        }
        if (c == ':' && colons++ == 0)
            firstColon = static_cast<size_t>(start);
    }
    return true;
}

}  // namespace

bool TQXMLIsName(std::u16string_view name) {
    size_t colons, firstColon;
    return scanName(name, colons, firstColon);
}

bool TQXMLIsQualifiedName(std::u16string_view name) {
    size_t colons, firstColon;
    if (!scanName(name, colons, firstColon))
        return false;
    if (colons == 0)
        return true;
    // The local name after the colon must itself start a name.
    if (colons > 1 || firstColon == 0 || firstColon + 1 == name.size())
        return false;
    // "a:1" passes scanName(), where '1' is a later character, but fails here because '1' cannot
    // start the local name.
    int32_t offset = static_cast<int32_t>(firstColon + 1);
    UChar32 c;
    U16_NEXT(name.data(), offset, static_cast<int32_t>(name.size()), c);
    return isNameStartCharacter(c);
}

bool TQXMLHoldsOnlyCharacters(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A proper pair is stepped over as a whole, so the surrogate test below meets only
        // unpaired halves.
        if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]))
            ++i;
        else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || U16_IS_SURROGATE(c) || c >= 0xfffe)
            return false;
    }
    return true;
}
