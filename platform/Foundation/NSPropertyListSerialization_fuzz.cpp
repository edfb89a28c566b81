// Feeds arbitrary bytes to the property-list readers: they must answer a value or an error,
// and a value they answer must write back out.
#include <cstddef>
#include <cstdint>

#include "platform/Foundation/NSPropertyListSerialization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    if (length > 1 << 20)
        return 0;
    Ref<NSData> data = NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(length));
    Ref<NSError> error;
    id plist = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, &error);
    if (!plist && !error)
        __builtin_trap();
    if (plist && !NSPropertyListSerialization::dataWithPropertyList_format_options_error(
                     plist, NSPropertyListBinaryFormat_v1_0, 0, nullptr))
        __builtin_trap();
    return 0;
}
