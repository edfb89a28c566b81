/*
 * Edits URLs as UTF-16 text instead of rebuilding them from parsed parts. TQSURLPathRange locates
 * the path, TQSURLLastPathComponentRange narrows that to the last name, and the editing functions
 * cut or splice at those offsets. Offsets count from the start of the whole string, so a range can
 * be used for splicing as it is. The NSURL editors parse the spliced text again, while the
 * redirect function returns a string.
 */
#include "file-store/TQSURLFunctions.h"

#include <string>

namespace {

using Text = std::u16string_view;

// Searches [from, end) and answers `end` when the character is absent, so the result of one search
// can serve as the limit of the next.
size_t find(Text text, char16_t c, size_t from, size_t end) {
    size_t found = text.substr(0, end).find(c, from);
    return found == Text::npos ? end : found;
}

Ref<NSString> stringFrom(std::u16string text) { return NSString::stringWithUTF16(std::move(text)); }

Ref<NSURL> urlFrom(std::u16string text) { return NSURL::URLWithString(stringFrom(std::move(text))); }

// The absolute string with `insert` put in place of [location, location + length).
std::u16string spliced(Text text, size_t location, size_t length, Text insert) {
    // A length of 0 makes this a pure insertion.
    std::u16string result(text.substr(0, location));
    result.append(insert);
    result.append(text.substr(location + length));
    return result;
}

bool endsWithSlash(Text text, NSRange range) {
    return range.length > 0 && text[range.location + range.length - 1] == u'/';
}

}  // namespace

NSRange TQSURLPathRange(NSString* urlString) {
    Text text = urlString ? urlString->characters() : Text();
    size_t colon = text.find(u':');
    if (colon == Text::npos)
        return NSMakeRange(static_cast<NSUInteger>(NSNotFound), 0);
    // The fragment is found first and bounds the later searches, so "/", "?" or ";" after "#" has
    // no effect.
    size_t end = find(text, u'#', colon + 1, text.size());
    size_t start = colon + 1;
    if (text.substr(start).starts_with(u"//")) {
        start = find(text, u'/', colon + 3, end);
        if (start == end)
            return NSMakeRange(static_cast<NSUInteger>(end), 0);
    }
    size_t pathEnd = find(text, u'?', start, end);
    pathEnd = find(text, u';', start, pathEnd);
    return NSMakeRange(static_cast<NSUInteger>(start), static_cast<NSUInteger>(pathEnd - start));
}

bool TQSURLLastPathComponentRange(NSString* urlString, NSRange* componentRange, NSUInteger* trailingSlashLength) {
    NSRange path = TQSURLPathRange(urlString);
    if (path.location == static_cast<NSUInteger>(NSNotFound) || path.length == 0)
        return false;
    Text text = urlString->characters().substr(path.location, path.length);
    // Just one slash is set aside. "/d/a/" gives "a", a lone "/" leaves nothing to search and
    // answers false, and "/d//" gives an empty component. The outputs are written only when the
    // answer is true.
    NSUInteger slashLength = text.back() == u'/' ? 1 : 0;
    Text body = text.substr(0, text.size() - slashLength);
    size_t slash = body.rfind(u'/');
    if (slash == Text::npos)
        return false;
    *componentRange = NSMakeRange(path.location + static_cast<NSUInteger>(slash) + 1,
                                  static_cast<NSUInteger>(body.size() - slash - 1));
    *trailingSlashLength = slashLength;
    return true;
}

Ref<NSURL> TQSURLWithChildComponent(NSURL* folderURL, NSString* component) {
    if (!folderURL || !component)
        return nullptr;
    NSString* string = folderURL->absoluteString();
    NSRange path = TQSURLPathRange(string);
    if (path.location == static_cast<NSUInteger>(NSNotFound))
        return nullptr;
    Text text = string->characters();
    std::u16string insert = endsWithSlash(text, path) ? std::u16string() : std::u16string(u"/");
    insert.append(component->characters());
    return urlFrom(spliced(text, NSMaxRange(path), 0, insert));
}

Ref<NSURL> TQSURLWithTrailingSlash(NSURL* url) {
    if (!url)
        return nullptr;
    NSString* string = url->absoluteString();
    NSRange path = TQSURLPathRange(string);
    if (path.location == static_cast<NSUInteger>(NSNotFound))
        return nullptr;
    // The same object comes back, with no new parse.
    if (endsWithSlash(string->characters(), path))
        return url;
    return urlFrom(spliced(string->characters(), NSMaxRange(path), 0, u"/"));
}

Ref<NSURL> TQSURLWithNameAffix(NSURL* url, NSString* affix, bool addSlash, bool replaceSlash) {
    if (!url)
        return nullptr;
    NSString* string = url->absoluteString();
    NSRange path = TQSURLPathRange(string);
    if (path.location == static_cast<NSUInteger>(NSNotFound) || path.length == 0)
        return nullptr;
    Text text = string->characters();
    Text added = affix ? affix->characters() : Text();
    if (endsWithSlash(text, path)) {
        size_t slash = NSMaxRange(path) - 1;
        return urlFrom(spliced(text, slash, replaceSlash ? 1 : 0, added));
    }
    std::u16string insert(added);
    if (addSlash)
        insert.push_back(u'/');
    return urlFrom(spliced(text, NSMaxRange(path), 0, insert));
}

Ref<NSURL> TQSURLDeletingLastPathComponent(NSURL* url) {
    if (!url)
        return nullptr;
    NSRange component;
    NSUInteger slash;
    if (!TQSURLLastPathComponentRange(url->absoluteString(), &component, &slash))
        return url;
    return urlFrom(std::u16string(url->absoluteString()->characters().substr(0, component.location)));
}

Ref<NSString> TQSURLStringForRedirectedSibling(NSURL* asked, NSString* sibling, NSURL* answered) {
    if (!asked || !sibling || !answered)
        return nullptr;
    NSString* askedString = asked->absoluteString();
    Ref<NSString> siblingString = sibling;
    if (sibling->hasPrefix(NS("/"))) {
        NSRange path = TQSURLPathRange(askedString);
        if (path.location == static_cast<NSUInteger>(NSNotFound))
            return nullptr;
        siblingString = askedString->substringToIndex(path.location)->stringByAppendingString(sibling);
    }
    NSString* answeredString = answered->absoluteString();
    NSRange askedName, siblingName, answeredName;
    NSUInteger askedSlash, siblingSlash, answeredSlash;
    if (!TQSURLLastPathComponentRange(siblingString, &siblingName, &siblingSlash) ||
        !TQSURLLastPathComponentRange(askedString, &askedName, &askedSlash) ||
        !TQSURLLastPathComponentRange(answeredString, &answeredName, &answeredSlash))
        return nullptr;
    Text askedText = askedString->characters();
    Text siblingText = siblingString->characters();
    Text answeredText = answeredString->characters();
    // Compares everything before the names, scheme and host included, as plain text. A difference
    // in letter case or escaping counts as another folder.
    if (askedText.substr(0, askedName.location) != siblingText.substr(0, siblingName.location))
        return nullptr;
    // An unchanged name is the sign that the folder moved as a whole; if the name changed too,
    // nothing says where the sibling went.
    if (askedText.substr(askedName.location, askedName.length) !=
        answeredText.substr(answeredName.location, answeredName.length))
        return nullptr;
    std::u16string name(siblingText.substr(siblingName.location, siblingName.length));
    // What follows the replaced name in `answered`, such as its query, stays; a query on the
    // sibling is not carried over.
    NSUInteger replaced = answeredName.length;
    if (askedSlash == 1 && siblingSlash == 0 && answeredSlash == 1)
        replaced += 1;
    else if (askedSlash == 0 && siblingSlash == 1 && answeredSlash == 0)
        name.push_back(u'/');
    return stringFrom(spliced(answeredText, answeredName.location, replaced, name));
}
