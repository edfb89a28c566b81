#pragma once
// The ASCII check, Latin-1 widening and ASCII narrowing of short text, in whole words. Keys and names are
// mostly shorter than a vector step, where a byte loop would do nearly all the work; here a text
// of four bytes or more takes two or four words, the last of which overlap the ones before them
// rather than leave a tail of single bytes, and no loop.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace short_text {

template <class Word>
inline Word loadWord(const void* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Past this size a plain byte loop, which the compiler vectorizes, is as quick.
inline constexpr size_t shortTextLimit = 32;

inline bool isASCIIByByte(std::string_view text) {
    unsigned char any = 0;
    for (char byte : text)
        any |= static_cast<unsigned char>(byte);
    return any < 0x80;
}

// Whether every byte is below 0x80.
inline bool isASCII(std::string_view text) {
    const char* bytes = text.data();
    size_t size = text.size();
    if (size > shortTextLimit)
        return isASCIIByByte(text);
    if (size >= 8) {
        uint64_t any = loadWord<uint64_t>(bytes) | loadWord<uint64_t>(bytes + size - 8);
        if (size > 16)
            any |= loadWord<uint64_t>(bytes + 8) | loadWord<uint64_t>(bytes + size - 16);
        return (any & 0x8080808080808080u) == 0;
    }
    if (size >= 4)
        return ((loadWord<uint32_t>(bytes) | loadWord<uint32_t>(bytes + size - 4)) & 0x80808080u) == 0;
    return isASCIIByByte(text);
}

// A word of bytes widened to units in vector registers; the compiler's vector types lower to
// whatever the target has. GCC 12 refuses the conversion of a vector whose size comes from a
// template argument; there a loop of the same fixed length, which its vectorizer handles, does
// the same.
template <size_t count>
inline void widenWord(const char* bytes, char16_t* units) {
#if defined(__clang__)
    using Bytes = uint8_t __attribute__((vector_size(count)));
    using Units = uint16_t __attribute__((vector_size(2 * count)));
    Bytes word;
    std::memcpy(&word, bytes, sizeof word);
    Units widened = __builtin_convertvector(word, Units);
    std::memcpy(units, &widened, sizeof widened);
#else
    for (size_t index = 0; index < count; ++index)
        units[index] = static_cast<unsigned char>(bytes[index]);
#endif
}

// Each byte widened to the unit of the same value, into room for text.size() units.
inline void widenLatin1(std::string_view text, char16_t* units) {
    const char* bytes = text.data();
    size_t size = text.size();
    if (size > 16 && size <= shortTextLimit) {
        widenWord<16>(bytes, units);
        widenWord<16>(bytes + size - 16, units + size - 16);
        return;
    }
    if (size >= 8 && size <= 16) {
        widenWord<8>(bytes, units);
        widenWord<8>(bytes + size - 8, units + size - 8);
        return;
    }
    if (size >= 4 && size < 8) {
        widenWord<4>(bytes, units);
        widenWord<4>(bytes + size - 4, units + size - 4);
        return;
    }
    for (size_t index = 0; index < size; ++index)
        units[index] = static_cast<unsigned char>(bytes[index]);
}

// A word of units cut to their low bytes; answers the units' bits that a byte cannot hold.
template <size_t count>
inline uint64_t narrowWord(const char16_t* units, char* bytes) {
#if defined(__clang__)
    using Units = uint16_t __attribute__((vector_size(2 * count)));
    using Bytes = uint8_t __attribute__((vector_size(count)));
    Units word;
    std::memcpy(&word, units, sizeof word);
    Bytes narrowed = __builtin_convertvector(word, Bytes);
    std::memcpy(bytes, &narrowed, sizeof narrowed);
#else
    for (size_t index = 0; index < count; ++index)
        bytes[index] = static_cast<char>(units[index]);
#endif
    uint64_t high = 0;
    for (size_t offset = 0; offset < count; offset += 4)
        high |= loadWord<uint64_t>(units + offset);
    return high & 0xFF80FF80FF80FF80u;
}

// Each unit's low byte, into room for text.size() bytes; answers whether every unit is ASCII,
// without which the bytes mean nothing.
inline bool narrowASCII(std::u16string_view text, char* bytes) {
    const char16_t* units = text.data();
    size_t size = text.size();
    if (size > 16 && size <= shortTextLimit)
        return (narrowWord<16>(units, bytes) | narrowWord<16>(units + size - 16, bytes + size - 16)) == 0;
    if (size >= 8 && size <= 16)
        return (narrowWord<8>(units, bytes) | narrowWord<8>(units + size - 8, bytes + size - 8)) == 0;
    if (size >= 4 && size < 8)
        return (narrowWord<4>(units, bytes) | narrowWord<4>(units + size - 4, bytes + size - 4)) == 0;
    char16_t any = 0;
    for (size_t index = 0; index < size; ++index) {
        any |= units[index];
        bytes[index] = static_cast<char>(units[index]);
    }
    return any < 0x80;
}

}  // namespace short_text
