#pragma once
// Text as the layout library wants it (UTF-8) with the way back and forth between its byte
// offsets and the UTF-16 indexes the rest of the system counts in. A lone surrogate becomes
// U+FFFD (three bytes) and keeps its one index.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_text {

class UTF16IndexMap {
public:
    explicit UTF16IndexMap(std::u16string_view text);

    const std::string& utf8() const { return _utf8; }
    // For an index from 0 to the UTF-16 length; inside a surrogate pair, the pair's start.
    size_t byteOffset(size_t utf16Index) const;
    // For an offset from 0 to the byte length; inside a character, the character's start.
    size_t utf16Index(size_t byteOffset) const;

private:
    std::string _utf8;
    std::vector<uint32_t> _bytesOfIndex;
    std::vector<uint32_t> _indexOfByte;
};

}  // namespace vorn_text
