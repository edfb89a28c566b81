#pragma once
// Bytes that do not compress, standing in for photos and other attachments: a xorshift sequence
// that the caller's state carries from one file to the next, so that every file differs.
#include <cstddef>
#include <cstdint>
#include <fstream>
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

// The files of a benchmark's input, count of them of size bytes each in the folder, named by
// name(index); the same bytes in every run.
template <class Name>
void writeIncompressibleFiles(const std::string& folder, int count, size_t size, Name name) {
    uint64_t state = 88172645463325252ull;
    for (int index = 0; index < count; ++index)
        std::ofstream(folder + "/" + name(index), std::ios::binary) << incompressibleBytes(size, state);
}

}  // namespace vorn_bench
