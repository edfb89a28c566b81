#pragma once
// Single-byte encodings that ICU has no converter for, held as tables of our own beside the
// ICU-backed ones: bytes below 0x80 are ASCII, and every byte from 0x80 up stands for one UTF-16
// unit of the encoding's table.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Foundation/NSStringEncoding.h"

class SingleByteEncodingTable {
public:
    // The table of an encoding ICU lacks, or null.
    static const SingleByteEncodingTable* forEncoding(CFStringEncoding encoding);

    // Null at a byte the encoding leaves unassigned.
    std::optional<std::u16string> decode(std::string_view bytes) const;
    // Without a loss byte, null at the first unit the encoding cannot write.
    std::optional<std::string> encode(std::u16string_view text, std::optional<char> lossByte) const;
    // How many leading units the encoding can write.
    NSUInteger convertibleUnitCount(std::u16string_view text) const;

    // The units of the bytes 0x80 to 0xFF; kUnassigned where the encoding has no character.
    const char16_t* upperHalf;

    static constexpr char16_t kUnassigned = 0xFFFD;

private:
    std::optional<char> byteFor(char16_t unit) const;
};
