/*
 * Works out what a response says about its body from the URL and the header fields. The HTTP
 * constructor parses "Content-Type" and "Content-Length" with the local helpers and passes the
 * results to the base class, so media type, encoding and length are fixed once the object exists.
 * Absent or empty text becomes null, and a length that cannot be used becomes -1. Status phrases
 * come from a fixed table, with the status's hundred as the fallback.
 */
#include "platform/URLLoading/NSURLResponse.h"

#include <cstdlib>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"
#include "platform/URLLoading/NSURLRequest.h"

VORN_DEFINE_CLASS(NSURLResponse, NSObject)
VORN_DEFINE_CLASS(NSHTTPURLResponse, NSURLResponse)

NSURLResponse::NSURLResponse(NSURL* url, NSString* MIMEType, int64_t expectedContentLength, NSString* textEncodingName)
    : _URL(url), _MIMEType(MIMEType), _expectedContentLength(expectedContentLength), _textEncodingName(textEncodingName) {}

Ref<NSString> NSURLResponse::suggestedFilename() const {
    NSString* path = _URL ? _URL->path() : nullptr;
    if (!path)
        return nullptr;
    std::string text = path->UTF8String();
    // Trailing slashes are dropped first, so "/a/b/" gives "b"; a path of only slashes ends up
    // empty and gives null.
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    return name.empty() ? nullptr : NSString::stringWithUTF8String(name);
}

namespace {

std::string trimmed(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    // Text made only of blanks has no first character to keep, and the length computed below would
    // make no sense for it.
    if (start == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(start, end - start + 1));
}

std::string lowercase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, which bytes above 127 become
    // where char is signed; hence the cast to unsigned char.
    for (char& character : text)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return text;
}

// The media type and the charset parameter of a "Content-Type" value.
std::pair<std::string, std::string> mediaTypeAndCharset(NSString* contentType) {
    if (!contentType)
        return {};
    std::string value = contentType->UTF8String();
    size_t semicolon = value.find(';');
    // Without a semicolon the position is npos and the whole value is the media type. For
    // 'Text/HTML; Charset="UTF-8"' the result is "text/html" and "UTF-8".
    std::string mediaType = lowercase(trimmed(std::string_view(value).substr(0, semicolon)));
    std::string charset;
    while (semicolon != std::string::npos) {
        size_t next = value.find(';', semicolon + 1);
        // For the last parameter next is npos; the count is then still huge after the subtraction,
        // and substr cuts it at the end of the text.
        std::string parameter = trimmed(std::string_view(value).substr(semicolon + 1, next - semicolon - 1));
        size_t equals = parameter.find('=');
        // Only the parameter's name is lower-cased; the charset keeps the case it was sent in. A
        // parameter without "=" is skipped, and a later charset replaces an earlier one.
        if (equals != std::string::npos && lowercase(trimmed(parameter.substr(0, equals))) == "charset") {
            charset = trimmed(parameter.substr(equals + 1));
            // The size check keeps a lone quote from counting as both the opening and the closing
            // one.
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
                charset = charset.substr(1, charset.size() - 2);
        }
        semicolon = next;
    }
    return {mediaType, charset};
}

NSString* headerValue(NSDictionary* fields, NSString* field) {
    NSString* key = NSURLHeaderFieldKey(fields, field);
    return key ? cast<NSString>(fields->objectForKey(key)) : nullptr;
}

int64_t declaredLength(NSDictionary* fields) {
    NSString* length = headerValue(fields, NS("Content-Length"));
    if (!length)
        return -1;
    std::string text = length->UTF8String();
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // The number must reach the end of the text, so "12abc" gives -1, as does a negative value.
    // Empty text needs its own check: strtoll reads nothing from it, returns 0 and leaves end on
    // the terminator.
    return end && *end == '\0' && !text.empty() && value >= 0 ? value : -1;
}

// Makes a missing header and an empty value look the same to callers: both give null.
Ref<NSString> stringOrNull(const std::string& text) {
    return text.empty() ? nullptr : NSString::stringWithUTF8String(text);
}

}  // namespace

NSHTTPURLResponse::NSHTTPURLResponse(NSURL* url, NSInteger statusCode, NSDictionary* headerFields)
    : NSURLResponse(url, stringOrNull(mediaTypeAndCharset(headerValue(headerFields, NS("Content-Type"))).first),
                    declaredLength(headerFields),
                    stringOrNull(mediaTypeAndCharset(headerValue(headerFields, NS("Content-Type"))).second)),
      _statusCode(statusCode),
      _headerFields(headerFields ? NSDictionary::dictionaryWithDictionary(headerFields) : NSDictionary::dictionary()) {}

NSString* NSHTTPURLResponse::valueForHTTPHeaderField(NSString* field) const { return headerValue(_headerFields, field); }

Ref<NSString> NSHTTPURLResponse::localizedStringForStatusCode(NSInteger statusCode) {
    static const std::pair<NSInteger, const char*> phrases[] = {
        {100, "continue"}, {101, "switching protocols"}, {200, "no error"}, {201, "created"}, {202, "accepted"},
        {203, "non-authoritative information"}, {204, "no content"}, {205, "reset content"},
        {206, "partial content"}, {207, "multi-status"}, {300, "multiple choices"}, {301, "moved permanently"},
        {302, "found"}, {303, "see other"}, {304, "not modified"}, {305, "needs proxy"},
        {307, "temporarily redirected"}, {308, "permanent redirect"}, {400, "bad request"},
        {401, "unauthorized"}, {402, "payment required"}, {403, "forbidden"}, {404, "not found"},
        {405, "method not allowed"}, {406, "unacceptable"}, {407, "proxy authentication required"},
        {408, "request timed out"}, {409, "conflict"}, {410, "no longer exists"}, {411, "length required"},
        {412, "precondition failed"}, {413, "request too large"}, {414, "requested URL too long"},
        {415, "unsupported media type"}, {416, "requested range not satisfiable"}, {417, "expectation failed"},
        {423, "locked"}, {424, "failed dependency"}, {500, "internal server error"}, {501, "unimplemented"},
        {502, "bad gateway"}, {503, "service unavailable"}, {504, "gateway timed out"},
        {505, "unsupported version"}, {507, "insufficient storage"},
    };
    // An exact match goes first, so 404 gives "not found" and not the general "client error".
    for (const auto& [code, phrase] : phrases) {
        if (code == statusCode)
            return NSString::stringWithUTF8String(phrase);
    }
    static const char* const classes[] = {"informational", "success", "redirected", "client error", "server error"};
    // The range check keeps the index between 0 and 4: 418 has no phrase in the table, and 418 /
    // 100 - 1 is 3, "client error". Statuses such as 0 or 600 fall through to "unknown".
    if (statusCode >= 100 && statusCode < 600)
        return NSString::stringWithUTF8String(classes[statusCode / 100 - 1]);
    return NS("unknown");
}

Ref<NSString> NSHTTPURLResponse::description() {
    return NSString::stringWithFormat(NS("<NSHTTPURLResponse %@ %d>"), URL(), statusCode());
}
