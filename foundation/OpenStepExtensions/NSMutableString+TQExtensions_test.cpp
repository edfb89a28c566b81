/*
 * Checks the string edits on small texts whose results can be worked out by hand. Each test builds
 * fresh mutable strings, calls the functions and compares the UTF-16 units, including the cases
 * that must leave the text alone.
 */
#include "foundation/OpenStepExtensions/NSMutableString+TQExtensions.h"

#include <gtest/gtest.h>

namespace {

Ref<NSMutableString> mutableString(const char16_t* text) { return make<NSMutableString>(std::u16string(text)); }

}  // namespace

TEST(NSMutableStringTQExtensions, ReplacesEveryOccurrenceOnce) {
    // The two matches are units 0-1 and 2-3. Searching the output again would find "aa" once more
    // and end at "a".
    Ref<NSMutableString> text = mutableString(u"aaaa");
    EXPECT_TRUE(replaceAllOccurrencesOfString_withString(text, NS("aa"), NS("a")));
    EXPECT_EQ(text->characters(), u"aa");
    // The replacement contains the search string, so a search that restarted inside it would never
    // finish.
    Ref<NSMutableString> grows = mutableString(u"a-b-");
    EXPECT_TRUE(replaceAllOccurrencesOfString_withString(grows, NS("-"), NS("--")));
    EXPECT_EQ(grows->characters(), u"a--b--");
    Ref<NSMutableString> unchanged = mutableString(u"bbb");
    EXPECT_FALSE(replaceAllOccurrencesOfString_withString(unchanged, NS("aa"), NS("a")));
    EXPECT_FALSE(replaceAllOccurrencesOfString_withString(unchanged, NS(""), NS("a")));
    EXPECT_EQ(unchanged->characters(), u"bbb");
}

TEST(NSMutableStringTQExtensions, CollapsesRunsOfASet) {
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // Runs at the edges shrink to one space but are not trimmed, and different members side by
    // side, such as a newline and U+2028, form a single run.
    const Case cases[] = {
        {u"a \t\n b", u"a b"},
        {u"  a  ", u" a "},
        {u"ab", u"ab"},
        {u"", u""},
        {u"\n\u2028x", u" x"},
    };
    for (const Case& c : cases) {
        Ref<NSMutableString> text = mutableString(c.text);
        collapseAllOccurrencesOfCharactersInSet_toString(text, NSCharacterSet::whitespaceAndNewlineCharacterSet(),
                                                         NS(" "));
        EXPECT_EQ(text->characters(), c.expected);
    }
    // Characters beyond the Basic Multilingual Plane are members as a whole.
    Ref<NSMutableString> emoji = mutableString(u"a\U0001F600\U0001F600b");
    // Each emoji takes two units, yet the four units together give a single underscore.
    collapseAllOccurrencesOfCharactersInSet_toString(
        emoji, NSCharacterSet::characterSetWithCharactersInString(make<NSString>(u"\U0001F600")), NS("_"));
    EXPECT_EQ(emoji->characters(), u"a_b");
}

TEST(NSMutableStringTQExtensions, NormalizesLineEndings) {
    Ref<NSMutableString> text = mutableString(u"a\rb\nc\r\nd");
    replaceAllLineEndingsWithString(text, NS("\r\n"));
    EXPECT_EQ(text->characters(), u"a\r\nb\r\nc\r\nd");
    // This pass starts from text that holds only CR LF, so a pair counted as two endings would
    // show up as blank lines.
    replaceAllLineEndingsWithString(text, NS("\n"));
    EXPECT_EQ(text->characters(), u"a\nb\nc\nd");
}

TEST(NSMutableStringTQExtensions, AppendsCodePointsAndLists) {
    Ref<NSMutableString> text = mutableString(u"");
    appendLongCharacter(text, 0x41);
    appendLongCharacter(text, 0x1F600);
    appendLongCharacter(text, 0x110000);
    EXPECT_EQ(text->characters(), u"A\U0001F600\uFFFD");
    appendStrings(text, {NS("x"), NS("y"), nullptr, NS("z")});
    EXPECT_EQ(text->characters(), u"A\U0001F600\uFFFDxy");
    appendStrings(text, {nullptr, NS("z")});
    // Still one unit for A, two for the emoji, one for U+FFFD and two for "xy": a leading null
    // appends nothing.
    EXPECT_EQ(text->length(), 6u);
}
