/*
 * Checks the plain-text search: its options, the whole-word rule, the out range and the
 * replacement string. Most searches go through found(), which turns the answer into a short text
 * to compare, so a table row can state its expected result as "location length" or "none".
 */
#include "styled-text/Text/WJFindPattern.h"

#include <gtest/gtest.h>

namespace {

// Builds the string from UTF-16 units, so that the rows can hold characters outside the basic
// plane.
Ref<NSString> utf16(std::u16string text) { return NSString::stringWithUTF16(std::move(text)); }

// "location length" of what the pattern finds, or "none".
std::string found(WJFindPattern* pattern, NSString* string, NSRange range) {
    // Starts from values that no search here can give, so that a failed search which wrote to the
    // out range shows up as a different text.
    NSRange match{999, 999};
    if (!pattern->findInRange_ofString_foundRange(range, string, &match))
        return match.location == 999 && match.length == 999 ? "none" : "none, but the out range changed";
    return std::to_string(match.location) + " " + std::to_string(match.length);
}

}  // namespace

TEST(WJFindPattern, FindsByTheOptions) {
    struct Case {
        std::u16string text;
        std::u16string pattern;
        bool ignoreCase, wholeWord, backwards;
        const char* expected;
    };
    // Locations count UTF-16 units. In the emoji row the emoji takes units 0 and 1, so "cat" is
    // expected at 2; in the row before it, the two letters outside the basic plane take two units
    // each, which puts the free-standing "cat" at 12.
    const Case cases[] = {
        {u"concat cat", u"cat", false, true, false, "7 3"},
        {u"cat concat", u"cat", false, true, true, "0 3"},  // the match inside concat is passed over
        {u"concat cat", u"cat", false, false, false, "3 3"},
        {u"cat concat", u"cat", false, false, true, "7 3"},
        {u"cat9", u"cat", false, true, false, "0 3"},      // only letters make words
        {u"cat_x", u"cat", false, true, false, "0 3"},
        {u"xcat.", u"cat", false, true, false, "none"},
        {u"a cat", u"CAT", true, false, false, "2 3"},
        {u"a cat", u"CAT", false, false, false, "none"},
        {u"A CAT, a Cat", u"cat", true, true, true, "9 3"},
        {u"\u00e9cat cat\u00e9 cat", u"cat", false, true, false, "10 3"},
        // A letter outside the basic plane is a letter on either side.
        {u"\U0001D400cat cat\U0001D41A cat!", u"cat", false, true, false, "12 3"},
        {u"\U0001F600cat\U0001F600", u"cat", false, true, false, "2 3"},  // an emoji is not one
        {u"cat", u"", false, false, false, "none"},
        {u"", u"cat", true, true, true, "none"},
    };
    for (const Case& c : cases) {
        auto pattern = make<WJFindPattern>(utf16(c.pattern), c.ignoreCase, c.wholeWord, c.backwards);
        Ref<NSString> text = utf16(c.text);
        // The text and pattern are printed on failure, since all rows share this one line.
        EXPECT_EQ(found(pattern, text, NSMakeRange(0, text->length())), c.expected)
            << text->UTF8String() << " / " << pattern->findPattern()->UTF8String();
    }
}

TEST(WJFindPattern, WordsAreJudgedOnTheWholeString) {
    auto pattern = make<WJFindPattern>(NS("cat"), false, true, false);
    // The range covers just the "cat" of "concat". The "n" before it lies outside the range but
    // still counts, so the match is rejected.
    EXPECT_EQ(found(pattern, NS("concat"), NSMakeRange(3, 3)), "none");
    EXPECT_EQ(found(pattern, NS("con cat"), NSMakeRange(4, 3)), "4 3");
    // Here the letter after the range decides: the "s" at 7 follows the match from 4 to 7.
    EXPECT_EQ(found(pattern, NS("cat cats"), NSMakeRange(4, 3)), "none");
    // The same range without the whole-word option finds the match, so it was the neighbouring
    // letter that ruled it out above.
    EXPECT_EQ(found(make<WJFindPattern>(NS("cat"), false, false, false), NS("concat"), NSMakeRange(3, 3)), "3 3");
    // Backwards, a rejected match narrows the range to what lies before it.
    EXPECT_EQ(found(make<WJFindPattern>(NS("cat"), false, true, true), NS("cat cats cat"), NSMakeRange(0, 10)),
              "0 3");

    // Arbitrary values that must survive both searches of a null string.
    NSRange untouched{5, 6};
    EXPECT_FALSE(pattern->findInRange_ofString_foundRange(NSMakeRange(0, 0), nullptr, &untouched));
    EXPECT_FALSE(pattern->findInString_foundRange(nullptr, &untouched));
    EXPECT_EQ(untouched.location, 5u);
    // The out range may be null when the caller wants only a yes or no.
    EXPECT_TRUE(pattern->findInString_foundRange(NS("a cat"), nullptr));
}

TEST(WJFindPattern, OptionsAndReplacement) {
    // The two patterns have opposite options, so each flag is seen both on and off.
    auto plain = make<WJFindPattern>(NS("x"), false, false, false);
    auto other = make<WJFindPattern>(NS("x"), true, true, true);
    EXPECT_TRUE(plain->isCaseSensitive());
    EXPECT_FALSE(plain->isBackwards());
    EXPECT_FALSE(other->isCaseSensitive());
    EXPECT_TRUE(other->isBackwards());
    EXPECT_FALSE(other->isRegularExpression());
    EXPECT_EQ(other->findPattern()->UTF8String(), "x");
    EXPECT_FALSE(plain->replacementStringForLastFind());
    Ref<NSString> replacement = NSString::stringWithUTF8String("y");
    plain->setReplacementString(replacement);
    // Compares pointers: the pattern hands back the very object it was given.
    EXPECT_EQ(plain->replacementStringForLastFind(), replacement.get());
    // Null clears the replacement, back to the state of a new pattern.
    plain->setReplacementString(nullptr);
    EXPECT_FALSE(plain->replacementStringForLastFind());
}
