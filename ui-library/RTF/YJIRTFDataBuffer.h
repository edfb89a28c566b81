#pragma once
// The bytes of an RTF document being written: one block that doubles when full, handed over
// whole to the data object at the end.
#include <cstdint>
#include <string_view>
#include <vector>

class YJIRTFDataBuffer {
public:
    void append(char byte) { _bytes.push_back(uint8_t(byte)); }
    void append(std::string_view text) { _bytes.insert(_bytes.end(), text.begin(), text.end()); }
    // In decimal: a "-" when negative, then the digits without leading zeros.
    void appendInteger(int64_t value);

    std::vector<uint8_t> takeBytes() { return std::move(_bytes); }
    std::string_view view() const { return {reinterpret_cast<const char*>(_bytes.data()), _bytes.size()}; }

private:
    std::vector<uint8_t> _bytes;
};

// One UTF-16 unit of text: printable ASCII as itself, "\", "{" and "}" after a backslash, a tab
// and a form feed as the words other readers know them by, units above 127 as Unicode escapes
// with no stand-in, and other control characters after a backslash.
void YJIRTFWriteEscapedCharacter(YJIRTFDataBuffer& buffer, char16_t unit);
