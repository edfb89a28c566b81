/*
 * Looks for a scheme in a lower-cased copy of the field, Digest first and then Basic, and reads
 * the realm from the original text so that its case is kept. Lowering goes byte by byte, so a
 * position in one string fits the other.
 */
#include "platform/URLLoading/WWWAuthenticateHeader.h"

#include <cctype>
#include <string>

#include "platform/URLLoading/NSURLAuthenticationChallenge.h"

bool parseWWWAuthenticateHeader(NSString* header, Ref<NSString>* method, Ref<NSString>* realm) {
    if (!header)
        return false;
    std::string text = header->UTF8String();
    std::string lower = text;
    for (char& character : lower)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    auto schemeAt = [&](const std::string& scheme) -> size_t {
        for (size_t at = lower.find(scheme); at != std::string::npos; at = lower.find(scheme, at + 1)) {
            // Only a whole word counts: "xdigest" or "digest-x" is passed over and the search goes
            // on.
            bool starts = at == 0 || lower[at - 1] == ' ' || lower[at - 1] == ',';
            bool ends = at + scheme.size() == lower.size() || lower[at + scheme.size()] == ' ';
            if (starts && ends)
                return at;
        }
        return std::string::npos;
    };
    size_t at = schemeAt("digest");
    *method = NSURLAuthenticationMethodHTTPDigest;
    if (at == std::string::npos) {
        at = schemeAt("basic");
        *method = NSURLAuthenticationMethodHTTPBasic;
    }
    if (at == std::string::npos)
        return false;
    size_t realmAt = lower.find("realm=", at);
    *realm = nullptr;
    if (realmAt != std::string::npos) {
        // Six is the length of "realm=".
        size_t start = realmAt + 6;
        std::string value;
        if (start < text.size() && text[start] == '"') {
            for (size_t index = start + 1; index < text.size() && text[index] != '"'; ++index) {
                // A backslash is dropped and the next character taken as it is, so an escaped
                // quote does not end the realm.
                if (text[index] == '\\' && index + 1 < text.size())
                    ++index;
                value += text[index];
            }
        } else {
            // An unquoted realm ends at a comma, a space or the end of the text.
            value = text.substr(start, text.find_first_of(", ", start) - start);
        }
        *realm = NSString::stringWithUTF8String(value);
    }
    return true;
}
