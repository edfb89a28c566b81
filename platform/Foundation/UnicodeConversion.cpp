#include "platform/Foundation/UnicodeConversion.h"

#include <unicode/ustring.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/Foundation/ShortTextWords.h"

std::optional<std::u16string> utf16FromUTF8(std::string_view utf8) {
    if (utf8.empty())
        return std::u16string();
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    std::u16string result(utf8.size(), u'\0');
    // Most text read from files and databases is ASCII, which widens unit by unit.
    size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
        result[ascii] = static_cast<char16_t>(utf8[ascii]);
        ++ascii;
    }
    if (ascii == utf8.size())
        return result;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(result.data(), static_cast<int32_t>(result.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    result.resize(static_cast<size_t>(length));
    return result;
}

void assignUTF8FromUTF16(std::string& utf8, std::u16string_view utf16) {
    // ASCII, the usual key or name, narrows in the string's own storage; anything else is
    // converted whole below.
    utf8.resize(utf16.size());
    if (short_text::narrowASCII(utf16, utf8.data()))
        return;
    if (utf16.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 3))
        throw std::length_error("string too long for UTF-8 conversion");
    utf8.resize(utf16.size() * 3);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length, utf16.data(),
                       static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
    utf8.resize(U_FAILURE(status) ? 0 : static_cast<size_t>(length));
}

std::string utf8FromUTF16(std::u16string_view utf16) {
    std::string utf8;
    assignUTF8FromUTF16(utf8, utf16);
    return utf8;
}
