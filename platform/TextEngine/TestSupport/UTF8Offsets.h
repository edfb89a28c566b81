#pragma once
// For tests that read an outside shaper's clusters, which count UTF-8 bytes.
#include <string>

namespace vorn_test {

// The UTF-16 index of a UTF-8 byte offset, counted over the bytes themselves.
inline size_t utf16IndexOfByte(const std::string& bytes, size_t offset) {
    size_t index = 0;
    for (size_t i = 0; i < offset; ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & 0xC0) != 0x80)
            index += byte >= 0xF0 ? 2 : 1;
    }
    return index;
}

}  // namespace vorn_test
