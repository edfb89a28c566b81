/*
 * Manages the storage behind a string's UTF-16 units, which is either the inline array or a heap
 * block that the buffer owns. Edits go through replace, which shifts the tail within the present
 * room or moves everything to a larger block.
 */
#include "platform/Foundation/UTF16Buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

// Allocates exactly the text's size, so the first edit that grows it reallocates.
void UTF16Buffer::initLong(std::string_view latin1) {
    if (latin1.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("string too long");
    _data = new char16_t[latin1.size()];
    _capacity = static_cast<uint32_t>(latin1.size());
    short_text::widenLatin1(latin1, _data);
    _size = static_cast<uint32_t>(latin1.size());
}

void UTF16Buffer::release() {
    if (_data != _inline)
        delete[] _data;
}

void UTF16Buffer::replace(size_t location, size_t length, std::u16string_view text) {
    // Text from this buffer is copied first, because shifting the tail or freeing the old block
    // would destroy it before it is read.
    if (!text.empty() && text.data() + text.size() > _data && text.data() < _data + _capacity) {
        std::u16string copy(text);
        replace(location, length, copy);
        return;
    }
    // Unsigned arithmetic: a range beyond the text would wrap around here.
    size_t tail = _size - location - length;
    size_t newSize = _size - length + text.size();
    if (newSize > std::numeric_limits<uint32_t>::max())
        throw std::length_error("string too long");
    if (newSize <= _capacity) {
        std::memmove(_data + location + text.size(), _data + location + length, tail * sizeof(char16_t));
    } else {
        // Edits that grow a string step by step double its room rather than copy it each time.
        size_t capacity = std::min<size_t>(std::max<size_t>(newSize, 2 * size_t{_capacity}),
                                           std::numeric_limits<uint32_t>::max());
        // Appending one unit to a full inline buffer of 24 takes max(25, 48) = 48. If the
        // allocation throws, the buffer is still unchanged.
        auto* grown = new char16_t[capacity];
        std::memcpy(grown, _data, location * sizeof(char16_t));
        std::memcpy(grown + location + text.size(), _data + location + length, tail * sizeof(char16_t));
        // The old block may go only now, after head and tail have been copied out of it.
        release();
        _data = grown;
        _capacity = static_cast<uint32_t>(capacity);
    }
    if (!text.empty())
        std::memcpy(_data + location, text.data(), text.size() * sizeof(char16_t));
    _size = static_cast<uint32_t>(newSize);
}
