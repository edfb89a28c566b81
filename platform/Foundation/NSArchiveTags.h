#pragma once
// The type tags of the items of a sequential archive (NSArchiver, NSUnarchiver).
#include <cstdint>

namespace NSArchiveTag {
inline constexpr uint8_t Char = 'c';
inline constexpr uint8_t Int32 = 'i';
inline constexpr uint8_t UInt32 = 'I';
inline constexpr uint8_t Float = 'f';
inline constexpr uint8_t String = '@';
// The length that stands for a null string.
inline constexpr uint32_t NullStringLength = 0xFFFFFFFFu;
}  // namespace NSArchiveTag
