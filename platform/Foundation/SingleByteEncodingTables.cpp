/*
 * Converts between bytes and UTF-16 through a 128-entry table for the upper half of the byte
 * range, the lower half being ASCII. forEncoding() hands out a static table. decode() indexes it
 * directly, while encode() and convertibleUnitCount() both go through the reverse search in
 * byteFor(), so they agree on what can be written.
 */
#include "platform/Foundation/SingleByteEncodingTables.h"

namespace {

// The NeXTSTEP Latin character set.
constexpr char16_t nextStepLatin[128] = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC,
    0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x00DD, 0x00DE, 0x00B5, 0x00D7, 0x00F7, 0x00A9, 0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192,
    0x00A7, 0x00A4, 0x2019, 0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x00AE, 0x2013, 0x2020, 0x2021,
    0x00B7, 0x00A6, 0x00B6, 0x2022, 0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, 0x00AC, 0x00BF, 0x00B9,
    0x02CB, 0x00B4, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD,
    0x02DB, 0x02C7, 0x2014, 0x00B1, 0x00BC, 0x00BD, 0x00BE, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5,
    0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00C6, 0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1,
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB,
    0x0131, 0x00FC, 0x00FD, 0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF, 0xFFFD, 0xFFFD,
};

// Static storage lets forEncoding() return its address, which callers do not own.
constexpr SingleByteEncodingTable nextStepLatinTable{nextStepLatin};

}  // namespace

const SingleByteEncodingTable* SingleByteEncodingTable::forEncoding(CFStringEncoding encoding) {
    return encoding == kCFStringEncodingNextStepLatin ? &nextStepLatinTable : nullptr;
}

std::optional<std::u16string> SingleByteEncodingTable::decode(std::string_view bytes) const {
    std::u16string text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        auto value = static_cast<unsigned char>(byte);
        // Byte 0x81 reads entry 1 and gives 0x00C0.
        char16_t unit = value < 0x80 ? char16_t(value) : upperHalf[value - 0x80];
        // One unassigned byte, here 0xFE or 0xFF, fails the whole text rather than leaving a
        // replacement character in it.
        if (unit == kUnassigned)
            return std::nullopt;
        text.push_back(unit);
    }
    return text;
}

std::optional<char> SingleByteEncodingTable::byteFor(char16_t unit) const {
    if (unit < 0x80)
        return char(unit);
    // The marker also fills the unassigned entries, so without this test U+FFFD would match one of
    // them and be written as 0xFE.
    if (unit == kUnassigned)
        return std::nullopt;
    // The position found gives the byte: 0x00C0 is at index 1 and becomes 0x81.
    for (int i = 0; i < 128; ++i)
        if (upperHalf[i] == unit)
            return char(0x80 + i);
    return std::nullopt;
}

// With '?' as the loss byte, "a", a surrogate pair and "b" become the three bytes "a?b". A lone
// surrogate takes one loss byte of its own.
std::optional<std::string> SingleByteEncodingTable::encode(std::u16string_view text,
                                                           std::optional<char> lossByte) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        std::optional<char> byte = byteFor(text[i]);
        if (!byte && !lossByte)
            return std::nullopt;
        bytes.push_back(byte ? *byte : *lossByte);
        // One loss byte stands for a whole character, as the converters write it.
        if (!byte && i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            ++i;
    }
    return bytes;
}

// Stops at the first unit without a byte, even if later ones have one. The count equals the text's
// size exactly when encode() succeeds without a loss byte.
NSUInteger SingleByteEncodingTable::convertibleUnitCount(std::u16string_view text) const {
    NSUInteger count = 0;
    while (count < text.size() && byteFor(text[count]))
        ++count;
    return count;
}
