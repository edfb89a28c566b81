/*
 * Splits text at white space, trims the marks around each word and keeps the words that begin like
 * a link. Ranges come back in text order, in UTF-16 units of the original text.
 */
#include "platform/UIKit/LinkDetection.h"

#include <unicode/uchar.h>

namespace vorn_uikit {

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (u_tolower(text[i]) != prefix[i])
            return false;
    return true;
}

bool isLinkStart(std::u16string_view word) {
    for (std::u16string_view prefix : {u"http://", u"https://", u"mailto:", u"www."})
        if (startsWithIgnoringCase(word, prefix) && word.size() > prefix.size())
            return true;
    return false;
}

bool isTrailingPunctuation(char16_t c) {
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' || c == u']' ||
           c == u'"' || c == u'\'';
}

}  // namespace

std::vector<NSRange> findLinks(std::u16string_view text) {
    std::vector<NSRange> links;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && u_isUWhiteSpace(text[i]))
            ++i;
        size_t end = i;
        while (end < text.size() && !u_isUWhiteSpace(text[end]))
            ++end;
        // A link may follow an opening bracket or quotation mark.
        size_t start = i;
        while (start < end && (text[start] == u'(' || text[start] == u'[' || text[start] == u'"' || text[start] == u'<'))
            ++start;
        size_t last = end;
        while (last > start && isTrailingPunctuation(text[last - 1]))
            --last;
        if (isLinkStart(text.substr(start, last - start)))
            links.push_back(NSMakeRange(static_cast<NSUInteger>(start), static_cast<NSUInteger>(last - start)));
        i = end;
    }
    return links;
}

Ref<NSString> linkURLText(NSString* link) {
    // The test ignores case but the link's own spelling is kept. Other links come back unchanged.
    if (startsWithIgnoringCase(link->characters(), u"www."))
        return NSString::stringWithUTF16(u"http://" + std::u16string(link->characters()));
    return link;
}

}  // namespace vorn_uikit
