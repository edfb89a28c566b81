// Feeds arbitrary bytes to the content-line reader and asks every line for all it can answer:
// name, value, parameters, the value as a date and as a duration, and the component reader
// of each BEGIN line with its bytes.
#include <cstddef>
#include <cstdint>

#include "calendar/JKWCalObject.h"
#include "calendar/JKWCalObjectEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<JKWCalObject> reader = make<JKWCalObject>(NSData::dataWithBytes_length(data, NSUIntegerFromSize(size)));
    for (int pass = 0; pass < 2; ++pass) {
        while (reader->nextLine()) {
            NSString* key = reader->key();
            NSString* value = reader->value();
            reader->modifiers();
            bool fullDay = false;
            reader->valueAsDateIsFullDay(&fullDay);
            (void)JKWCalObject::icalDurationAsDateComponents(value);
            if (key && key->isEqualToString(NS("BEGIN"))) {
                Ref<JKWCalObjectEntry> entry = reader->subparserForCurrentEntry();
                Ref<NSData> bytes = entry->icsData();
                if (!bytes || bytes->length() > size)
                    __builtin_trap();
            }
        }
        if (!reader->isAtEnd())
            __builtin_trap();
        reader->reset();
    }
    return 0;
}
