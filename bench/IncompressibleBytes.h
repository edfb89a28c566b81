#pragma once
// Bytes that do not compress, standing in for photos and other attachments: a xorshift sequence
// that the caller's state carries from one file to the next, so that every file differs.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn_bench {

inline std::string incompressibleBytes(size_t count, uint64_t& state) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state);
    }
    return bytes;
}

}  // namespace vorn_bench
