// Feeds arbitrary text (each byte one character) to the Content-Type parser of WebDAV error
// replies. The media type and every parameter name it answers must be a non-empty lower-case
// token: no white space, control character or separator may slip into either.
#include <cstddef>
#include <cstdint>
#include <string>

#include "file-store/TQSDAVOperation.h"
#include "foundation/DataStructures/TQMultiValueDictionary.h"

namespace {

bool isLowerCaseToken(NSString* text) {
    if (!text || !text->length())
        return false;
    static const std::u16string separators = u"()<>@,;:\\\"[]?=";
    for (unichar character : text->characters()) {
        if (character <= 32 || character >= 127 || separators.find(character) != std::u16string::npos ||
            (character >= 'A' && character <= 'Z'))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    std::u16string units(bytes, bytes + length);
    auto parameters = make<TQMultiValueDictionary>();
    Ref<NSString> mediaType =
        TQSDAVOperation::_parseContentTypeHeaderValue_intoDictionary(make<NSString>(units), parameters);
    if (mediaType && !isLowerCaseToken(mediaType))
        __builtin_trap();
    Ref<NSArray> names = parameters->allKeys();
    for (const id& key : *names) {
        if (!isLowerCaseToken(cast<NSString>(key.get())))
            __builtin_trap();
    }
    return 0;
}
