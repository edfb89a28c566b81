// Reads arbitrary bytes as a sync peer's TXT record, plain and typed. A record that reads must
// hold only strings (or, typed, strings and numbers), and its tails only transaction identifiers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"
#include "sync/Bonjour/XMLSyncTXTRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<NSData> bytes = NSData::dataWithBytes_length(data, NSUIntegerFromSize(size));
    for (bool typed : {false, true}) {
        Ref<NSString> message;
        Ref<NSDictionary> record = XMLSyncDictionaryFromTXTRecordData(bytes, typed, &message);
        if (!record) {
            if (!message)
                std::abort();
            continue;
        }
        Ref<NSArray> keys = record->allKeys();
        for (NSObject* key : *keys) {
            NSObject* value = record->objectForKey(key);
            if (!cast<NSString>(value) && !(typed && cast<NSNumber>(value)))
                std::abort();
        }
        Ref<NSSet> tails = XMLSyncTailIdentifiersFromTXTRecord(record);
        for (NSObject* tail : *tails)
            if (!XMLSyncIsTransactionIdentifier(cast<NSString>(tail)))
                std::abort();
    }
    return 0;
}
