/*
 * Converts UTF-16 text to UTF-8 once and records both directions in tables, so later lookups need
 * no search. A position inside a character maps to the character's start, and one past the end
 * maps to the end.
 */
#include "platform/TextEngine/UTF16IndexMap.h"

#include <algorithm>

namespace vorn_text {

namespace {

void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

UTF16IndexMap::UTF16IndexMap(std::u16string_view text) {
    _bytesOfIndex.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        size_t units = 1;
        // The bounds check comes first, so a high surrogate ending the text counts as lone.
        if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
            c = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            units = 2;
        } else if (isHigh(text[i]) || isLow(text[i])) {
            // Keeps the UTF-8 valid; the one unit then takes three bytes.
            c = 0xFFFD;
        }
        auto start = static_cast<uint32_t>(_utf8.size());
        appendUTF8(_utf8, c);
        for (size_t u = 0; u < units; ++u)
            _bytesOfIndex.push_back(start);
        // Fills only the bytes just added: a pair at index 2 starting at byte 3 sets bytes 3 to 6
        // to 2.
        _indexOfByte.resize(_utf8.size(), static_cast<uint32_t>(i));
        i += units - 1;
    }
    // The closing entries map end to end and keep both tables non-empty, which the clamped lookups
    // rely on.
    _bytesOfIndex.push_back(static_cast<uint32_t>(_utf8.size()));
    _indexOfByte.push_back(static_cast<uint32_t>(text.size()));
}

size_t UTF16IndexMap::byteOffset(size_t utf16Index) const {
    return _bytesOfIndex[std::min(utf16Index, _bytesOfIndex.size() - 1)];
}

size_t UTF16IndexMap::utf16Index(size_t byteOffset) const {
    return _indexOfByte[std::min(byteOffset, _indexOfByte.size() - 1)];
}

}  // namespace vorn_text
