// Reads the preview of arbitrary bytes as a note, with the length taken from the input.
#include <cstddef>
#include <cstdint>

#include "model/RKXMLText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    Ref<NSData> bytes = NSData::dataWithBytes_length(data + 1, NSUIntegerFromSize(size - 1));
    (void)RKXMLPlainTextPrefixOfNoteData(bytes, data[0]);
    return 0;
}
