// Feeds arbitrary text to the version parser. A version's clean text must parse to an equal
// version with the same hash, and comparison must be antisymmetric.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/DataStructures/TQVersionNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t half = size / 2;
    Ref<NSString> first = NSString::stringWithUTF8String(bytes.substr(0, half));
    Ref<NSString> second = NSString::stringWithUTF8String(bytes.substr(half));
    Ref<TQVersionNumber> a = TQVersionNumber::initWithVersionString(first);
    Ref<TQVersionNumber> b = TQVersionNumber::initWithVersionString(second);
    if (a) {
        Ref<TQVersionNumber> clean = TQVersionNumber::initWithVersionString(a->cleanVersionString());
        if (!clean || !clean->isEqual(a) || clean->hash() != a->hash())
            std::abort();
        a->prettyVersionString();
    }
    if (a && b && a->compareToVersionNumber(b) != -b->compareToVersionNumber(a))
        std::abort();
    return 0;
}
