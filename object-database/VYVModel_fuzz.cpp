// Feeds arbitrary bytes to the model-file reader, which must load a model or answer an error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "object-database/VYVModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    static const std::string path = "/tmp/vyv-model-fuzz-" + std::to_string(getpid()) + ".xvyv";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes), length);
    Ref<NSError> error;
    Ref<VYVModel> model = make<VYVModel>()->initWithContentsOfFile_error(NSString::stringWithUTF8String(path), &error);
    unlink(path.c_str());
    if (!model && !error)
        __builtin_trap();
    return 0;
}
