// Parses arbitrary bytes as a listed file name: whatever the bytes, parsing ends with parts or an
// error, and a ".zip" name that parses holds only identifiers that a name may carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sync/XMLData/XMLTransaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<NSString> name = NSString::stringWithUTF8String(std::string_view(reinterpret_cast<const char*>(data), size));
    XMLTransactionNameParts parts;
    if (!XMLTransactionParseFileName(name, &parts, nullptr))
        return 0;
    if (!name->hasSuffix(NS(".zip")))
        return 0;
    for (const id& source : *parts.sourceIdentifiers)
        if (!XMLTransactionCheckIdentifier(cast<NSString>(source.get()), nullptr))
            abort();
    if (!XMLTransactionCheckIdentifier(parts.destinationIdentifier, nullptr))
        abort();
    return 0;
}
