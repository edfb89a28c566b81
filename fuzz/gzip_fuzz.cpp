// Feeds arbitrary bytes to the gzip reader with a small output limit. Whatever reads must be
// the bytes that a member we write reads back as, and the limit must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/OpenStepExtensions/NSData+TQCompression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr NSUInteger kLimit = 1 << 20;
    Ref<NSData> input = NSData::dataWithBytes_length(data, NSUIntegerFromSize(size));
    mightBeCompressed(input);
    Ref<NSError> error;
    Ref<NSData> read = decompressedGzipData_maximumLength_error(input, kLimit, &error);
    if (!read) {
        if (!error)
            std::abort();
        return 0;
    }
    if (read->length() > kLimit)
        std::abort();
    Ref<NSData> member = compressedDataWithGzipHeader_compressionLevel_error(read, true, 1, nullptr);
    Ref<NSData> again = member ? decompressedData(member, nullptr) : nullptr;
    if (!again || !again->isEqualToData(read))
        std::abort();
    return 0;
}
