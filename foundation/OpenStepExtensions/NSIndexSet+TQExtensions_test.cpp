/*
 * Checks the conversion between index sets and their range strings, and the search for the run of
 * indexes at or after a given one. Expected sets are built index by index through setOf, so the
 * parser is never its own judge. Text results pass through setText and failed parses through
 * reasonOfReading, which turns the exception into a string to compare.
 */
#include "foundation/OpenStepExtensions/NSIndexSet+TQExtensions.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSException.h"

namespace {

Ref<NSIndexSet> setOf(std::initializer_list<NSUInteger> indexes) {
    auto set = NSMutableIndexSet::indexSet();
    for (NSUInteger index : indexes)
        set->addIndex(index);
    return set;
}

// A null string becomes "(null)", so a missing result cannot pass for an empty one.
std::string setText(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

Ref<NSIndexSet> read(const char* string) {
    return NSIndexSet_TQExtensions::indexSetWithRangeString(string ? NSString::stringWithUTF8String(string) : nullptr);
}

// The reason of the invalid-call report, which ends with the message.
std::string reasonOfReading(const char* string) {
    // The set itself is dropped, as only the exception matters. "no exception" ends with none of
    // the expected messages, so a parse that wrongly succeeds still fails the test.
    try {
        read(string);
    } catch (const NSException& exception) {
        return setText(exception.reason());
    }
    return "no exception";
}

}  // namespace

TEST(NSIndexSetTQExtensions, WritesRangeStrings) {
    EXPECT_EQ(setText(rangeString(setOf({}))), "");
    EXPECT_EQ(setText(rangeString(setOf({7}))), "7");
    EXPECT_EQ(setText(rangeString(setOf({0, 1}))), "0-1");
    EXPECT_EQ(setText(rangeString(setOf({1, 2, 3, 5, 9, 10}))), "1-3,5,9-10");
}

TEST(NSIndexSetTQExtensions, ReadsRangeStrings) {
    struct Case {
        const char* string;
        Ref<NSIndexSet> expected;
    };
    // Parsing is lenient here: what follows a second number is dropped, empty elements add
    // nothing, overlapping ranges merge, and text without a number reads as 0.
    const Case cases[] = {
        {"1-3,5,9-10", setOf({1, 2, 3, 5, 9, 10})},
        {"5,1-3", setOf({1, 2, 3, 5})},
        {"3-3", setOf({3})},
        {"", setOf({})},
        {nullptr, setOf({})},
        {"1-2-3", setOf({1, 2})},
        {"1,,3", setOf({1, 3})},
        {"1,3,", setOf({1, 3})},
        {"2-4,3-6", setOf({2, 3, 4, 5, 6})},
        {" 4", setOf({4})},
        {"x", setOf({0})},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(read(c.string)->isEqualToIndexSet(c.expected)) << (c.string ? c.string : "(null)");
    Ref<NSMutableIndexSet> mutableSet =
        NSMutableIndexSet_TQExtensions::initWithRangeString(NSString::stringWithUTF8String("1-3,5,9-10"));
    // Index 4 fills the gap between 1-3 and 5, so the two runs are written as the single run 1-5.
    mutableSet->addIndex(4);
    EXPECT_EQ(setText(rangeString(mutableSet)), "1-5,9-10");
}

TEST(NSIndexSetTQExtensions, MalformedElementsAreInvalidCalls) {
    // A leading dash is not a minus sign: "-2" counts as a range without a start.
    const std::pair<const char*, const char*> cases[] = {
        {"2-", "Cannot parse open-ended range \"2-\""},
        {"1,-2", "Cannot parse open-ended range \"-2\""},
        {"5-3", "Index range \"5-3\" is backwards"},
    };
    for (const auto& [input, message] : cases) {
        std::string reason = reasonOfReading(input);
        EXPECT_TRUE(reason.ends_with(message)) << reason;
    }
}

TEST(NSIndexSetTQExtensions, RunAtOrAfterAnIndex) {
    Ref<NSIndexSet> set = setOf({4, 5, 6, 7, 8, 20});
    EXPECT_EQ(rangeGreaterThanOrEqualToIndex(set, 0), NSMakeRange(4, 5));
    // Index 6 lies inside the run 4 to 8, so the answer is cut to start there and covers 6, 7 and
    // 8.
    EXPECT_EQ(rangeGreaterThanOrEqualToIndex(set, 6), NSMakeRange(6, 3));
    EXPECT_EQ(rangeGreaterThanOrEqualToIndex(set, 9), NSMakeRange(20, 1));
    EXPECT_EQ(rangeGreaterThanOrEqualToIndex(set, 21), NSMakeRange(NSNotFound, 0));
    EXPECT_TRUE(isEmpty(setOf({})));
    EXPECT_FALSE(isEmpty(set));
}
