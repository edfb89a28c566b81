/*
 * Turns a collection's member into text: a string is quoted where its characters call for it, and
 * other objects describe themselves at the given nesting level.
 */
#include "platform/Foundation/CollectionDescription.h"

#include <cstdio>

#include "platform/Foundation/NSString.h"

namespace {

bool isBareCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c == u'.' || c == u'/' || c == u':' || c == u'-';
}

std::u16string quotedIfNeeded(std::u16string_view text) {
    // Empty text is not bare, since nothing would show in its place; it comes out as a pair of
    // quotes.
    bool bare = !text.empty();
    for (char16_t c : text)
        bare = bare && isBareCharacter(c);
    if (bare)
        return std::u16string(text);
    std::u16string quoted = u"\"";
    for (char16_t c : text) {
        switch (c) {
        case u'"': quoted += u"\\\""; break;
        case u'\\': quoted += u"\\\\"; break;
        case u'\n': quoted += u"\\n"; break;
        case u'\t': quoted += u"\\t"; break;
        case u'\r': quoted += u"\\r"; break;
        default:
            if (c < 0x20 || c >= 0x80) {
                // Eight bytes hold the backslash, the U, four hex digits and the terminator, as a
                // UTF-16 unit needs at most four digits: 0xE9 becomes \U00e9. A surrogate pair
                // gives two such escapes.
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\U%04x", static_cast<unsigned>(c));
                for (const char* p = buffer; *p; ++p)
                    quoted.push_back(static_cast<char16_t>(*p));
            } else {
                quoted.push_back(c);
            }
        }
    }
    quoted += u"\"";
    return quoted;
}

}  // namespace

std::u16string collectionIndent(NSUInteger level) { return std::u16string(static_cast<size_t>(level) * 4, u' '); }

std::u16string collectionMemberDescription(NSObject* member, NSObject* locale, NSUInteger level) {
    if (!member)
        return u"(null)";
    if (auto* string = cast<NSString>(member))
        return quotedIfNeeded(string->characters());
    Ref<NSString> text = member->descriptionWithLocale_indent(locale, level);
    // An object without a description reads the same as a null member.
    return text ? std::u16string(text->characters()) : u"(null)";
}
