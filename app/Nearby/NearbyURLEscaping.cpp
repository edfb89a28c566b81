/*
 * Builds the two parts of a maps link: a value for its query and the base it starts with. The
 * value is escaped one UTF-8 byte at a time, so a character outside ASCII becomes several percent
 * groups, and null text gives an empty string. The base is looked up in the preferences at each
 * call.
 */
#include "app/Nearby/NearbyURLEscaping.h"

#include <string>
#include <string_view>

#include "foundation/Preferences/TQPreference.h"

namespace {

// The characters a URL may hold unescaped, "&" and "=" among them: only "&" is changed after.
bool staysAsItIs(unsigned char byte) {
    static constexpr std::string_view legal = "!$&'()*+,-./:;=?@_~";
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           legal.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

Ref<NSString> NearbyQueryParameterString(NSString* text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::string utf8 = text ? text->UTF8String() : std::string();
    std::string escaped;
    for (unsigned char byte : utf8) {
        if (byte == '&') {
            escaped += "%26";
        } else if (staysAsItIs(byte)) {
            escaped += static_cast<char>(byte);
        } else {
            escaped += '%';
            // High four bits first: a space, 0x20, becomes "%20", and "%" itself, 0x25, becomes
            // "%25".
            escaped += digits[byte >> 4];
            escaped += digits[byte & 0xf];
        }
    }
    return NSString::stringWithUTF8String(escaped);
}

Ref<NSString> NearbyMapsWebServiceBase() {
    id value = TQPreference::preferenceForKey(NS("MapsWebServiceHost"))->objectValue();
    auto* configured = cast<NSString>(value.get());
    Ref<NSString> host = configured && configured->length() ? Ref<NSString>(configured) : Ref<NSString>(NS("maps.google.com"));
    while (host->hasSuffix(NS("/")))
        host = host->substringToIndex(host->length() - 1);
    if (host->rangeOfString(NS("://")).location != static_cast<NSUInteger>(NSNotFound))
        return host;
    return NSString::stringWithFormat(NS("https://%@"), host.get());
}
