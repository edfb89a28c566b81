#include "platform/Foundation/UTF16Buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Edit {
    size_t location;
    size_t length;
    std::u16string text;
};

// Each edit applied to the buffer and to a standard string alike; the sizes cross the inline
// capacity in both directions.
TEST(UTF16Buffer, EditsMatchAStandardString) {
    std::u16string longText(40, u'x');
    const Edit edits[] = {
        {0, 0, u"short"},
        {5, 0, u" and then some more to pass the inline room"},
        {0, 5, u""},
        {3, 10, longText},
        {0, 0, u"\u00e9\u4e2d\U0001F600"},
        {1, 60, u"y"},
    };
    UTF16Buffer buffer;
    std::u16string expected;
    for (const Edit& edit : edits) {
        buffer.replace(edit.location, edit.length, edit.text);
        expected.replace(edit.location, edit.length, edit.text);
        ASSERT_EQ(buffer.view(), expected);
    }
}

// Text taken from the buffer itself, inline and on the heap, survives the buffer's own move.
TEST(UTF16Buffer, ReplacesWithItsOwnText) {
    for (std::u16string start : {std::u16string(u"abc"), std::u16string(30, u'q') + u"end"}) {
        UTF16Buffer buffer(start);
        std::u16string expected = start;
        for (int round = 0; round < 3; ++round) {
            buffer.replace(1, 0, buffer.view());
            expected.insert(1, std::u16string(expected));
            ASSERT_EQ(buffer.view(), expected);
        }
        buffer.replace(0, 2, buffer.view().substr(3, 4));
        expected.replace(0, 2, expected.substr(3, 4));
        EXPECT_EQ(buffer.view(), expected);
    }
}

// Bytes widen to the units of the same value, inline and on the heap, and the buffer still takes
// edits afterwards.
TEST(UTF16Buffer, WidensLatin1Text) {
    const std::string texts[] = {"", "key", std::string(UTF16Buffer::inlineCapacity, 'k'),
                                 std::string(UTF16Buffer::inlineCapacity + 1, 'k'), "caf\xe9 \xff"};
    for (const std::string& text : texts) {
        UTF16Buffer buffer(UTF16Buffer::Latin1{text});
        std::u16string expected(text.begin(), text.end());
        for (char16_t& unit : expected)
            unit &= 0xff;
        ASSERT_EQ(buffer.view(), expected);
        buffer.replace(buffer.size(), 0, u" and more");
        EXPECT_EQ(buffer.view(), expected + u" and more");
    }
}

}  // namespace
