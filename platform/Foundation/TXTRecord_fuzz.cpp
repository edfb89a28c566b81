// Reads arbitrary bytes as a TXT record from the network. Every pair read must write back into
// a record that reads as the same dictionary, unless the pair cannot be written at all: a key of
// 255 bytes read without "=" has no room for the "=" the writer always puts after a key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/TXTRecord.h"

namespace {

bool hasPairTooLongToWrite(NSDictionary* dictionary) {
    Ref<NSArray> keys = dictionary->allKeys();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        auto* key = cast<NSString>(keys->objectAtIndex(i));
        auto* value = cast<NSData>(dictionary->objectForKey(key));
        if (key->length() + 1 + value->length() > 255)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<NSDictionary> read = TXTRecordDictionaryFromData(NSData::dataWithBytes_length(data, NSUIntegerFromSize(size)));
    Ref<NSData> written = TXTRecordDataFromDictionary(read);
    if (!written ? !hasPairTooLongToWrite(read) : !TXTRecordDictionaryFromData(written)->isEqual(read))
        std::abort();
    return 0;
}
