// Feeds arbitrary bytes to the multistatus reader as a reply to a request on a collection:
// whatever it keeps must lie within that collection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "calendar/JKWDavMultistatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NSURL* const collection = NSURL::URLWithString(NS("http://127.0.0.1:8000/user/calendar/")).leakRef();
    Ref<NSData> reply = NSData::dataWithBytes_length(data, NSUIntegerFromSize(size));
    Ref<NSArray> responses = JKWDavMultistatus::responsesFromData_baseURL_container(reply, collection, collection);
    for (NSUInteger index = 0; index < responses->count(); ++index) {
        auto* response = cast<JKWDavResponse>(responses->objectAtIndex(index));
        if (!JKWDavMultistatus::URL_liesWithin(response->URL(), collection))
            std::abort();
        response->textAtPath(NS("getetag"));
        response->textAtPath(NS("calendar-data"));
    }
    return 0;
}
