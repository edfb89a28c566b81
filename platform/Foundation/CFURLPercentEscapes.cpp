#include "platform/Foundation/CFURLPercentEscapes.h"

#include "platform/Foundation/HexDigit.h"

namespace {

size_t utf8Length(char32_t character) {
    return character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
}

}  // namespace

Ref<NSString> CFURLCreateStringByReplacingPercentEscapes(NSString* original, NSString* charactersToLeaveEscaped) {
    if (!original || !charactersToLeaveEscaped)
        return original;
    std::u16string_view text = original->characters();
    std::u16string_view leave = charactersToLeaveEscaped->characters();
    std::u16string result;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'%') {
            result.push_back(text[i++]);
            continue;
        }
        // A run of escapes decodes as one piece of UTF-8.
        size_t runStart = i;
        std::string bytes;
        while (i < text.size() && text[i] == u'%') {
            int high = i + 2 < text.size() ? hexDigitValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hexDigitValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return nullptr;
            bytes.push_back(static_cast<char>(high * 16 + low));
            i += 3;
        }
        Ref<NSString> decoded = NSString::stringWithUTF8String(bytes);
        if (!decoded)
            return nullptr;
        std::u16string_view units = decoded->characters();
        size_t escape = runStart;
        for (size_t u = 0; u < units.size();) {
            size_t width = (units[u] >= 0xD800 && units[u] < 0xDC00 && u + 1 < units.size()) ? 2 : 1;
            char32_t character =
                width == 2 ? 0x10000 + ((char32_t(units[u]) - 0xD800) << 10) + (units[u + 1] - 0xDC00) : units[u];
            size_t escapeLength = 3 * utf8Length(character);
            bool keep = width == 1 && leave.find(units[u]) != std::u16string_view::npos;
            if (keep)
                result.append(text.substr(escape, escapeLength));
            else
                result.append(units.substr(u, width));
            escape += escapeLength;
            u += width;
        }
    }
    return NSString::stringWithUTF16(std::move(result));
}
