/*
 * Converts single file names to and from percent-escaped form. Escaping works byte by byte on the
 * UTF-8 text; decoding works on UTF-16 text, cutting it at the escapes that must survive, decoding
 * the pieces between them and joining the result. Decoding is repeated until a round changes
 * nothing, which undoes names escaped more than once.
 */
#include "file-store/TQSNameEscaping.h"

#include <cctype>
#include <string>
#include <string_view>

#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"

namespace {

bool isProtectedEscape(std::u16string_view text, size_t at) {
    // Three characters must fit, so a cut-off "%2" at the end is treated as ordinary text.
    if (at + 3 > text.size() || text[at] != u'%')
        return false;
    std::u16string_view digits = text.substr(at + 1, 2);
    return digits == u"2F" || digits == u"2f" || digits == u"00";
}

// One round: the pieces between escapes of "/" and NUL decoded, the escapes kept.
Ref<NSString> decodeOnce(NSString* text) {
    std::u16string_view characters = text->characters();
    std::u16string decoded;
    size_t pieceStart = 0;
    auto flush = [&](size_t end) {
        Ref<NSString> piece = NSString::stringWithUTF16(std::u16string(characters.substr(pieceStart, end - pieceStart)));
        decoded.append(NSString_TQURLEncoding::decodeURLString(piece)->characters());
    };
    for (size_t i = 0; i < characters.size(); ++i) {
        if (!isProtectedEscape(characters, i))
            continue;
        // In "a%20b%2Fc" the piece "a%20b" is decoded to "a b", "%2F" is copied as it stands, and
        // "c" is left for the last flush.
        flush(i);
        decoded.append(characters.substr(i, 3));
        pieceStart = i + 3;
        // Together with the loop's own increment this passes all three characters of the escape.
        i += 2;
    }
    flush(characters.size());
    return NSString::stringWithUTF16(std::move(decoded));
}

}  // namespace

Ref<NSString> TQSEscapeFileNameForURL(NSString* name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    // The byte must be unsigned: std::isalnum is undefined for negative values, and the shift
    // below needs a digit index from 0 to 15.
    for (unsigned char c : name ? name->UTF8String() : std::string()) {
        // "%" is not in the list, so a name that already holds "%2F" becomes "%252F" and its
        // percent sign is not taken for the start of an escape.
        if (std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos) {
            escaped.push_back(static_cast<char>(c));
        } else {
            escaped.push_back('%');
            escaped.push_back(digits[c >> 4]);
            escaped.push_back(digits[c & 15]);
        }
    }
    return NSString::stringWithUTF8String(escaped);
}

Ref<NSString> TQSDecodeFileName(NSString* name) {
    if (!name)
        return nullptr;
    Ref<NSString> current = name;
    // "a%2520b" becomes "a%20b", then "a b", and the third round finds no change. "%252F" becomes
    // "%2F" and stays there, since that escape is protected.
    for (;;) {
        Ref<NSString> next = decodeOnce(current);
        if (next->isEqualToString(current))
            return current;
        current = next;
    }
}
