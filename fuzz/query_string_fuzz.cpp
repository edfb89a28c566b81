// Feeds arbitrary text to the URL query parser: it must not fail, every parameter must have a
// key, and there can be no more values than pieces between "&"s.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/OpenStepExtensions/NSString+TQMultiValueDictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Pairs of bytes as UTF-16 units, so that lone surrogates and NUL reach the parser too.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    Ref<NSString> query = NSString::stringWithUTF16(units);
    Ref<TQMultiValueDictionary> parameters = parametersFromQueryString(query);
    size_t pieces = 1;
    for (char16_t unit : units)
        pieces += unit == u'&';
    Ref<NSArray> keys = parameters->allKeys();
    for (const id& key : *keys) {
        auto* text = cast<NSString>(key);
        if (!text || text->length() == 0 || !parameters->arrayForKey(key))
            std::abort();
    }
    if (parameters->allValues()->count() > pieces)
        std::abort();
    return 0;
}
