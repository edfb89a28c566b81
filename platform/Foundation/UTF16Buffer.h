#pragma once
// The characters of a string object. Up to inlineCapacity units live inside the object itself,
// so that a short string costs one allocation together with its object; longer text goes to
// the heap, with room to grow when it is edited.
#include <cstdint>
#include <string_view>

#include "platform/Foundation/ShortTextWords.h"

class UTF16Buffer {
public:
    static constexpr size_t inlineCapacity = 24;

    UTF16Buffer() = default;
    explicit UTF16Buffer(std::u16string_view text) { replace(0, 0, text); }
    // Latin-1 text (ASCII included), each byte widened to the unit of the same value.
    struct Latin1 {
        std::string_view text;
    };
    // Short text, the usual key or name, is widened here without a call.
    explicit UTF16Buffer(Latin1 latin1) {
        if (latin1.text.size() <= inlineCapacity) {
            short_text::widenLatin1(latin1.text, _inline);
            _size = static_cast<uint32_t>(latin1.text.size());
        } else {
            initLong(latin1.text);
        }
    }
    // Text of static storage, borrowed rather than copied, for a buffer made at compile time and
    // never destroyed or edited (the string constants of NS()).
    struct Constant {
        const char16_t* characters;
        size_t size;
    };
    constexpr explicit UTF16Buffer(Constant text)
        : _data(const_cast<char16_t*>(text.characters)),
          _size(static_cast<uint32_t>(text.size)),
          _capacity(0),
          _inline{} {}
    UTF16Buffer(const UTF16Buffer&) = delete;
    UTF16Buffer& operator=(const UTF16Buffer&) = delete;
    ~UTF16Buffer() { release(); }

    size_t size() const { return _size; }
    std::u16string_view view() const { return {_data, _size}; }
    // Replaces the units in [location, location + length), which must lie within the text, by
    // the text given; that text may be a part of this very buffer.
    void replace(size_t location, size_t length, std::u16string_view text);

private:
    void initLong(std::string_view latin1);
    void release();

    char16_t* _data = _inline;
    uint32_t _size = 0;
    uint32_t _capacity = inlineCapacity;
    char16_t _inline[inlineCapacity];
};
