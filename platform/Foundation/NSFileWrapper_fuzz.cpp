// Feeds arbitrary bytes to the serialized file-wrapper reader. A tree it accepts must write
// bytes that read back to a tree writing the same bytes again.
#include <cstddef>
#include <cstdint>

#include "platform/Foundation/NSFileWrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<NSData> input = NSData::dataWithBytes_length(data, NSUIntegerFromSize(size));
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initWithSerializedRepresentation(input);
    if (!wrapper)
        return 0;
    Ref<NSData> written = wrapper->serializedRepresentation();
    Ref<NSFileWrapper> reread = NSFileWrapper::initWithSerializedRepresentation(written);
    if (!reread || !reread->serializedRepresentation()->isEqual(written))
        __builtin_trap();
    return 0;
}
