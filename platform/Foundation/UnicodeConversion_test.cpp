#include "platform/Foundation/UnicodeConversion.h"

#include <gtest/gtest.h>

// ASCII narrows in groups of four units: a non-ASCII unit at any place in or after a group, in
// strings around the group size, must still come out as UTF-8, and storage reused from a longer
// earlier text must not leave bytes behind.
TEST(UnicodeConversion, NarrowsASCIIAroundAnyNonASCIIUnit) {
    struct Unit {
        char16_t unit;
        const char* utf8;
    };
    const Unit others[] = {{u'\u0080', "\xC2\x80"}, {u'\u00E9', "\xC3\xA9"}, {u'\u4E2D', "\xE4\xB8\xAD"}};
    std::string reused(64, 'x');
    for (size_t length = 0; length <= 10; ++length) {
        std::u16string ascii;
        std::string asciiUTF8;
        for (size_t index = 0; index < length; ++index) {
            ascii.push_back(static_cast<char16_t>(u'a' + index));
            asciiUTF8.push_back(static_cast<char>('a' + index));
        }
        assignUTF8FromUTF16(reused, ascii);
        EXPECT_EQ(reused, asciiUTF8) << "length " << length;
        for (const Unit& other : others) {
            for (size_t place = 0; place < length; ++place) {
                std::u16string text = ascii;
                text[place] = other.unit;
                std::string expected = asciiUTF8.substr(0, place) + other.utf8 + asciiUTF8.substr(place + 1);
                EXPECT_EQ(utf8FromUTF16(text), expected) << "length " << length << ", place " << place;
            }
        }
    }
}

TEST(UnicodeConversion, ReplacesALoneSurrogateAfterASCIIGroups) {
    EXPECT_EQ(utf8FromUTF16(u"abcdefgh\xD800z"), "abcdefgh\xEF\xBF\xBDz");
}
