#include "file-store/TQSNameEscaping.h"

#include <cctype>
#include <string>
#include <string_view>

#include "platform/Foundation/HexDigit.h"

namespace {

Ref<NSString> escapeBytes(NSString* name, std::string_view keep) {
    static const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : name ? name->UTF8String() : std::string()) {
        if (std::isalnum(c) || keep.find(static_cast<char>(c)) != std::string_view::npos) {
            escaped.push_back(static_cast<char>(c));
        } else {
            escaped.push_back('%');
            escaped.push_back(digits[c >> 4]);
            escaped.push_back(digits[c & 15]);
        }
    }
    return NSString::stringWithUTF8String(escaped);
}

// One round of decoding; the text unchanged when the decoded bytes are not UTF-8.
Ref<NSString> decodeOnce(NSString* text) {
    std::string bytes = text->UTF8String();
    std::string decoded;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size()) {
            int high = hexDigitValue(static_cast<unsigned char>(bytes[i + 1]));
            int low = hexDigitValue(static_cast<unsigned char>(bytes[i + 2]));
            int value = high * 16 + low;
            if (high >= 0 && low >= 0 && value != '/' && value != 0) {
                decoded.push_back(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        decoded.push_back(bytes[i]);
    }
    Ref<NSString> result = NSString::stringWithUTF8String(decoded);
    return result ? result : Ref<NSString>(text);
}

}  // namespace

Ref<NSString> TQSEscapeFileNameForFileURL(NSString* name) { return escapeBytes(name, "*-.@_"); }

Ref<NSString> TQSEscapeFileNameForURL(NSString* name) { return escapeBytes(name, "-._~!$&'()*+,;=:@"); }

Ref<NSString> TQSDecodeFileName(NSString* name) {
    if (!name)
        return nullptr;
    Ref<NSString> current = name;
    for (;;) {
        Ref<NSString> next = decodeOnce(current);
        if (next->isEqualToString(current))
            return current;
        current = next;
    }
}

void TQSSplitNameAndCounter(NSString* text, Ref<NSString>* name, NSUInteger* counter) {
    std::u16string_view characters = text ? text->characters() : std::u16string_view();
    size_t end = characters.size();
    size_t digitsStart = end;
    while (digitsStart > 0 && characters[digitsStart - 1] >= u'0' && characters[digitsStart - 1] <= u'9')
        --digitsStart;
    if (digitsStart == end || digitsStart == 0 || characters[digitsStart - 1] != u' ') {
        *name = text;
        *counter = 0;
        return;
    }
    uint64_t value = 0;
    for (size_t i = digitsStart; i < end; ++i)
        value = (value * 10 + static_cast<uint64_t>(characters[i] - u'0')) & 0xFFFFFFFFu;
    *name = NSString::stringWithUTF16(std::u16string(characters.substr(0, digitsStart - 1)));
    *counter = static_cast<NSUInteger>(value);
}
