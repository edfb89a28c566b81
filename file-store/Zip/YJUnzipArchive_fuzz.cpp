// Feeds arbitrary bytes to the zip reader as an archive file: it must open the archive or answer
// an error, and read each entry, inflated and raw, or answer an error.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "file-store/Zip/YJUnzipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    static const int descriptor = memfd_create("zip-fuzz", MFD_CLOEXEC);
    static const Ref<NSString> path =
        NSString::stringWithUTF8String("/proc/self/fd/" + std::to_string(descriptor));
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0 || pwrite(descriptor, bytes, length, 0) != ssize_t(length))
        __builtin_trap();
    Ref<NSError> error;
    Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(path, &error);
    if (!archive) {
        if (!error)
            __builtin_trap();
        return 0;
    }
    for (const id& object : *archive->entries()) {
        auto* entry = cast<YJUnzipEntry>(object.get());
        for (bool raw : {false, true}) {
            Ref<NSError> readError;
            if (!archive->dataForEntry_raw_error(entry, raw, &readError) && !readError)
                __builtin_trap();
        }
    }
    return 0;
}
