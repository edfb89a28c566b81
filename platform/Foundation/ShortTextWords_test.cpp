#include "platform/Foundation/ShortTextWords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every size across the word, overlap and byte-loop paths, with one high byte at each place: a
// word step that skips or repeats a byte misses it, and one that writes past the end touches the
// guard units behind the text.
TEST(ShortTextWords, CheckAndWidenEveryByteOfEverySize) {
    for (size_t size = 0; size <= 48; ++size) {
        std::string ascii;
        for (size_t index = 0; index < size; ++index)
            ascii.push_back(static_cast<char>('a' + index % 26));
        EXPECT_TRUE(short_text::isASCII(ascii)) << size;
        for (size_t high = 0; high <= size; ++high) {
            std::string text = ascii;
            if (high < size)
                text[high] = static_cast<char>(0x80 + high);
            EXPECT_EQ(short_text::isASCII(text), high == size) << size << " " << high;

            constexpr char16_t guard = u'\uFFFF';
            std::u16string units(size + 2, guard);
            short_text::widenLatin1(text, units.data() + 1);
            std::u16string expected(1, guard);
            for (char byte : text)
                expected.push_back(static_cast<unsigned char>(byte));
            expected.push_back(guard);
            EXPECT_EQ(units, expected) << size << " " << high;
        }
    }
}

// The same for narrowing, with a unit past ASCII at each place, some of which look like ASCII in
// their low byte alone; the bytes of ASCII text are its units.
TEST(ShortTextWords, NarrowEveryUnitOfEverySize) {
    for (size_t size = 0; size <= 48; ++size) {
        std::u16string ascii;
        for (size_t index = 0; index < size; ++index)
            ascii.push_back(static_cast<char16_t>(u'a' + index % 26));
        for (size_t high = 0; high <= size; ++high) {
            std::u16string text = ascii;
            if (high < size)
                text[high] = static_cast<char16_t>(high % 2 ? 0x100 + u'a' : 0x80 + high);
            constexpr char guard = '#';
            std::string bytes(size + 2, guard);
            EXPECT_EQ(short_text::narrowASCII(text, bytes.data() + 1), high == size) << size << " " << high;
            EXPECT_EQ(bytes.front(), guard) << size << " " << high;
            EXPECT_EQ(bytes.back(), guard) << size << " " << high;
            if (high == size)
                EXPECT_EQ(bytes.substr(1, size), std::string(ascii.begin(), ascii.end())) << size;
        }
    }
}

}  // namespace
