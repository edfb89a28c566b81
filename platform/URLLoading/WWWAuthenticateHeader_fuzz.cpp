// Feeds arbitrary bytes to the reader of a server's WWW-Authenticate field: it must answer one
// of the two schemes we can speak, or refuse.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "platform/URLLoading/WWWAuthenticateHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    Ref<NSString> header = NSString::stringWithUTF8String(std::string(reinterpret_cast<const char*>(bytes), length));
    Ref<NSString> method;
    Ref<NSString> realm;
    if (parseWWWAuthenticateHeader(header, &method, &realm) &&
        !method->isEqualToString(NSURLAuthenticationMethodHTTPBasic) &&
        !method->isEqualToString(NSURLAuthenticationMethodHTTPDigest))
        __builtin_trap();
    return 0;
}
