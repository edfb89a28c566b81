/*
 * Splits URL text into its parts and builds URLs from file paths. URLWithString() is the parser:
 * it checks the characters and the scheme, cuts off fragment, query and authority in turn, and
 * takes what is left as the path. The file factories percent-encode a path and pass the text to
 * that parser, which decodes it again. URLWithRelativeString() stores its text whole instead.
 * Equality and hash rest on the absolute string.
 */
#include "platform/Foundation/NSURL.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <string>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/HexDigit.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSURL, NSObject)

namespace {

bool isAllowedURLCharacter(unsigned char c) {
    return std::isalnum(c) || std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string percentDecode(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text. "%2F" becomes 2 * 16 + 15 = 47, a slash; an
        // incomplete or non-hex escape such as "%4" or "%zz" is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexDigitValue(static_cast<unsigned char>(text[i + 1]));
            int low = hexDigitValue(static_cast<unsigned char>(text[i + 2]));
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

// Escapes '%', '?' and '#' too, so the parser gives back a literal percent sign and does not cut
// the path short: "50%" becomes "50%25".
std::string percentEncodePath(std::string_view path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(digits[c >> 4]);
            encoded.push_back(digits[c & 15]);
        }
    }
    return encoded;
}

Ref<NSString> stringOrNull(std::string_view text, bool present) {
    return present ? NSString::stringWithUTF8String(text) : nullptr;
}

}  // namespace

Ref<NSURL> NSURL::URLWithString(NSString* string) {
    if (!string)
        return nullptr;
    std::string text = string->UTF8String();
    for (unsigned char c : text) {
        if (!isAllowedURLCharacter(c))
            return nullptr;
    }
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return nullptr;
    // In "a/b:c" the slash fails this test, so the later colon does not make a scheme.
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return nullptr;
    }

    auto url = make<NSURL>();
    url->_absoluteString = NSString::stringWithUTF8String(text);
    url->_scheme = NSString::stringWithUTF8String(std::string_view(text).substr(0, colon));
    std::string_view rest = std::string_view(text).substr(colon + 1);

    // The fragment is cut before the query, because a '?' after the '#' belongs to the fragment.
    // Both are stored without decoding.
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url->_fragment = NSString::stringWithUTF8String(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        url->_query = NSString::stringWithUTF8String(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            authority = authority.substr(at + 1);
            // The first colon separates: "u:p:q" gives user "u" and password "p:q". Without one
            // the password stays null.
            size_t separator = userInfo.find(':');
            url->_user = NSString::stringWithUTF8String(percentDecode(userInfo.substr(0, separator)));
            if (separator != std::string_view::npos)
                url->_password = NSString::stringWithUTF8String(percentDecode(userInfo.substr(separator + 1)));
        }
        std::string_view host = authority;
        size_t portColon = authority.rfind(':');
        size_t bracket = authority.rfind(']');
        // Colons inside brackets belong to an IPv6 address: "[::1]" has no port, "[::1]:80" has
        // port 80. The host keeps its brackets.
        if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
            host = authority.substr(0, portColon);
            std::string_view digits = authority.substr(portColon + 1);
            if (!digits.empty()) {
                long port = 0;
                for (char c : digits) {
                    // Testing before the next digit is added keeps a long run of digits from
                    // overflowing; the check after the loop catches a value such as 65536, passed
                    // with the last digit.
                    if (!std::isdigit(static_cast<unsigned char>(c)) || port > 65535)
                        return nullptr;
                    port = port * 10 + (c - '0');
                }
                if (port > 65535)
                    return nullptr;
                url->_port = NSNumber::numberWithInt(static_cast<int32_t>(port));
            }
        }
        url->_host = stringOrNull(percentDecode(host), true);
    }
    url->_path = NSString::stringWithUTF8String(percentDecode(rest));
    // Decoded bytes need not be valid UTF-8; if they yield no string, the path keeps its escapes.
    if (!url->_path)
        url->_path = NSString::stringWithUTF8String(rest);
    return url;
}

Ref<NSURL> NSURL::fileURLWithPath(NSString* path) { return fileURLWithPath_isDirectory(path, false); }

Ref<NSURL> NSURL::fileURLWithRelativePath(NSString* path) {
    if (!path || path->length() == 0 || path->characterAtIndex(0) == u'/')
        return nullptr;
    return URLWithString(NSString::stringWithUTF8String("file:" + percentEncodePath(path->UTF8String())));
}

Ref<NSURL> NSURL::URLWithRelativeString(NSString* string) {
    if (!string || string->length() == 0 || URLWithString(string))
        return nullptr;
    std::string text = string->UTF8String();
    for (unsigned char c : text) {
        if (!isAllowedURLCharacter(c))
            return nullptr;
    }
    // A colon in the first segment would read as a scheme, so "a:b" is refused and "a/b:c"
    // accepted. Without a slash find() gives npos, which is larger than the colon's position.
    if (text.find(':') != std::string::npos && text.find(':') < text.find('/'))
        return nullptr;
    auto url = make<NSURL>();
    url->_absoluteString = string;
    url->_path = string;
    return url;
}

Ref<NSURL> NSURL::fileURLWithPath_isDirectory(NSString* path, bool isDirectory) {
    if (!path)
        return nullptr;
    std::string text = path->UTF8String();
    if (!text.starts_with("/")) {
        char buffer[PATH_MAX];
        std::string base = getcwd(buffer, sizeof buffer) ? buffer : "/";
        text = base + (base.ends_with("/") ? "" : "/") + text;
    }
    if (isDirectory && !text.ends_with("/"))
        text += "/";
    return URLWithString(NSString::stringWithUTF8String("file://" + percentEncodePath(text)));
}

bool NSURL::isFileURL() const {
    // The scheme is stored as written, so "FILE" must match too; a relative reference has none.
    return _scheme && _scheme->compare_options(NS("file"), NSCaseInsensitiveSearch) == NSOrderedSame;
}

Ref<NSString> NSURL::description() { return _absoluteString; }

bool NSURL::isEqual(NSObject* other) {
    auto* url = cast<NSURL>(other);
    return url && _absoluteString->isEqual(url->_absoluteString);
}

NSUInteger NSURL::hash() { return _absoluteString->hash(); }
