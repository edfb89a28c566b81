// Reads arbitrary bytes as a TXT record from the network. Every pair read must write back into
// a record that reads as the same dictionary.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Foundation/TXTRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<NSDictionary> read = TXTRecordDictionaryFromData(NSData::dataWithBytes_length(data, NSUIntegerFromSize(size)));
    Ref<NSData> written = TXTRecordDataFromDictionary(read);
    if (!written || !TXTRecordDictionaryFromData(written)->isEqual(read))
        std::abort();
    return 0;
}
