/*
 * Checks the digit arithmetic of ranks and the linked paths built from them. Ranks are written as
 * lists of signed digits, turned into bytes by one helper and read back by another, so results can
 * be stated digit by digit. Where exact digits are not the point, only the order of the results is
 * asserted. The path tests build equal paths from separate objects as well as shared ones, since
 * both must behave alike.
 */
#include "outline-types/DataTypes/ZWRank.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "outline-types/DataTypes/ZWRankPath.h"
#include "platform/Foundation/NSArray.h"

namespace {

// Digits must lie in -128 to 127, as each is narrowed to one byte. The factory drops trailing
// zeros, so the result may be shorter than the list.
Ref<ZWRank> rankOf(std::vector<int> digits) {
    std::vector<int8_t> bytes(digits.begin(), digits.end());
    return ZWRank::newRankWithBytes_length(bytes.data(), static_cast<NSUInteger>(bytes.size()));
}

std::vector<int> digitsOf(ZWRank* rank) {
    std::vector<int> digits;
    for (NSUInteger position = 0; position < rank->length(); ++position)
        digits.push_back(rank->digitAt(position));
    return digits;
}

// The before and after rows leave second empty, because those operations take one rank.
struct Case {
    const char* operation;
    std::vector<int> first, second, expected;
};

}  // namespace

TEST(ZWRank, BetweenBeforeAndAfter) {
    // Digits two or more apart give their mean: 5 and 9 give 7. Closer ones go deeper: between {5}
    // and {6} the next digit is the mean of 0 and 127, cut to 63. After {5, 126} that mean is 126
    // again, so 127 is taken. Stepping works at an even length: before {5, 3, 7} comes {5, 2}, and
    // after {5, 127} the carry gives {6, -128}. {127} has no digit to carry into, so it grows to
    // {127, 1}.
    const Case cases[] = {
        {"between", {5}, {9}, {7}},
        {"between", {5}, {6}, {5, 63}},
        {"between", {}, {0, 1}, {0, 0, 63}},
        {"between", {-1}, {1}, {}},
        {"between", {5, 127, 127, 3}, {6}, {5, 127, 127, 65}},
        {"between", {3}, {3}, {3, 0, 0, 63}},
        {"between", {5, -128}, {6}, {5}},
        {"between", {5, 126}, {6}, {5, 127}},
        {"between", {-128}, {127}, {}},
        {"before", {}, {}, {0, -1}},
        {"before", {5, 3, 7}, {}, {5, 2}},
        {"before", {-128}, {}, {-128, -1}},
        {"before", {5, -128}, {}, {4, 127}},
        {"before", {-128, -128, -128}, {}, {-128, -128, -128, -1}},
        {"after", {}, {}, {0, 1}},
        {"after", {5, 3, 7}, {}, {5, 4}},
        {"after", {5, 127}, {}, {6, -128}},
        {"after", {127}, {}, {127, 1}},
        {"after", {127, 127}, {}, {127, 127, 0, 1}},
    };
    for (const Case& c : cases) {
        std::string operation = c.operation;
        Ref<ZWRank> result = operation == "between" ? ZWRank::newRankBetweenRank_andRank(rankOf(c.first), rankOf(c.second))
                             : operation == "before" ? ZWRank::newRankBeforeRank(rankOf(c.first))
                                                     : ZWRank::newRankAfterRank(rankOf(c.first));
        EXPECT_EQ(digitsOf(result), c.expected) << operation << " " << rankOf(c.first)->description()->UTF8String();
    }
}

TEST(ZWRank, OrderIgnoresTrailingZerosAndPutsNothingLast) {
    // A missing digit reads as 0, which is above -1 and below 1, so {5} falls between {5, -1} and
    // {5, 1}.
    EXPECT_EQ(rankOf({5})->compareToRank(rankOf({5, -1})), NSOrderedDescending);
    EXPECT_EQ(rankOf({5})->compareToRank(rankOf({5, 1})), NSOrderedAscending);
    EXPECT_EQ(rankOf({5, 1})->compareToRank(rankOf({5, 1})), NSOrderedSame);
    EXPECT_EQ(rankOf({})->compareToRank(rankOf({-1, 100})), NSOrderedDescending);
    EXPECT_EQ(rankOf({})->compareToRank(nullptr), NSOrderedAscending);

    Ref<ZWRank> trimmed = rankOf({3, 0, 0});
    EXPECT_EQ(trimmed->length(), 1u);
    EXPECT_TRUE(trimmed->isEqual(rankOf({3})));
    EXPECT_EQ(trimmed->hash(), rankOf({3})->hash());
    // Digits that are all zero give the shared object itself, so the pointers match.
    EXPECT_EQ(rankOf({0, 0}).get(), ZWRank::zero());
    EXPECT_EQ(ZWRank::zero()->length(), 0u);
    EXPECT_EQ(trimmed->copy().get(), trimmed.get());

    // The factory frees this buffer, so it must come from malloc and must not be used or freed
    // here afterwards.
    auto* buffer = static_cast<int8_t*>(malloc(3));
    buffer[0] = 4, buffer[1] = -2, buffer[2] = 0;
    EXPECT_EQ(digitsOf(ZWRank::newRankWithBytesNoCopy_length(buffer, 3)), (std::vector<int>{4, -2}));

    std::string description = rankOf({5, -3})->description()->UTF8String();
    EXPECT_TRUE(std::regex_match(description, std::regex("<ZWRank:0x[0-9a-f]+ 5, -3>"))) << description;
}

// Ranks are made between neighbours that differ only far out and at the ends of the digit
// range, and always land strictly between them.
TEST(ZWRank, BetweenStaysBetweenFarOutAndAtTheDigitLimits) {
    std::vector<int> prefix(5000, 127);
    std::vector<int> lower = prefix, upper = prefix;
    // The first difference is at digit 5000 and is only 1, so the search has to cross the whole
    // prefix and then go one digit deeper.
    lower.push_back(-128);
    upper.push_back(-127);
    // In the last pair the first digits are 1 apart; the mean of -128 and 127 is cut to 0 and
    // trimmed, leaving {-128} between {-128, -128} and {-127}.
    for (const auto& [low, high] : std::vector<std::pair<std::vector<int>, std::vector<int>>>{
             {lower, upper}, {{127, 127, 127}, {127, 127, 127, 1}}, {{-128}, {-128, 0, 1}}, {{-128, -128}, {-127}}}) {
        Ref<ZWRank> a = rankOf(low), b = rankOf(high);
        Ref<ZWRank> middle = ZWRank::newRankBetweenRank_andRank(a, b);
        EXPECT_EQ(a->compareToRank(middle), NSOrderedAscending);
        EXPECT_EQ(middle->compareToRank(b), NSOrderedAscending);
    }
}

TEST(ZWRankPath, LevelsPrefixesAndOrder) {
    Ref<ZWRankPath> one = ZWRankPath::rankPathWithRank(rankOf({1}));
    Ref<ZWRankPath> oneTwo = one->rankPathByAddingRank(rankOf({2}));
    // Its first rank is a separate object equal to the one in oneTwo, so comparing the two paths
    // has to look at the bytes.
    Ref<ZWRankPath> oneThree = ZWRankPath::rankPathWithRank(rankOf({1}))->rankPathByAddingRank(rankOf({3}));

    EXPECT_EQ(oneTwo->length(), 2u);
    EXPECT_TRUE(oneTwo->rankAtPosition(0)->isEqual(rankOf({1})));
    EXPECT_TRUE(oneTwo->rankAtPosition(1)->isEqual(rankOf({2})));
    EXPECT_EQ(oneTwo->rankAtPosition(2), nullptr);
    // Removing the last rank hands back the very parent node and allocates nothing.
    EXPECT_EQ(oneTwo->rankPathByRemovingLastRank(), one.get());
    EXPECT_EQ(ZWRankPath::emptyRankPath()->rankPathByRemovingLastRank(), nullptr);

    EXPECT_TRUE(oneTwo->hasPrefix(ZWRankPath::rankPathWithRank(rankOf({1}))));
    EXPECT_TRUE(oneTwo->hasPrefix(ZWRankPath::emptyRankPath()));
    EXPECT_TRUE(oneTwo->hasPrefix(oneTwo));
    EXPECT_FALSE(oneTwo->hasPrefix(oneThree));
    EXPECT_FALSE(one->hasPrefix(oneTwo));
    EXPECT_FALSE(one->hasPrefix(nullptr));

    // A path sorts after its own prefix, so a parent comes before its children.
    EXPECT_EQ(oneTwo->compare(one), NSOrderedDescending);
    EXPECT_EQ(oneTwo->compare(oneThree), NSOrderedAscending);
    EXPECT_EQ(oneThree->compare(oneTwo), NSOrderedDescending);
    EXPECT_EQ(oneTwo->compare(ZWRankPath::rankPathWithRank(rankOf({1}))->rankPathByAddingRank(rankOf({2}))),
              NSOrderedSame);
    EXPECT_EQ(oneTwo->compare(NS("not a path")), NSOrderedAscending);
    EXPECT_EQ(oneTwo->compare(nullptr), NSOrderedAscending);

    Ref<NSArray> ranks = oneTwo->copyRanks();
    ASSERT_EQ(ranks->count(), 2u);
    EXPECT_TRUE(ranks->objectAtIndex(1)->isEqual(rankOf({2})));
    std::string description = oneTwo->description()->UTF8String();
    EXPECT_TRUE(std::regex_match(description, std::regex("<ZWRank:0x[0-9a-f]+ 1>: <ZWRank:0x[0-9a-f]+ 2>")))
        << description;
    EXPECT_EQ(ZWRankPath::emptyRankPath()->description()->length(), 0u);
}

TEST(ZWRankPath, DeepPathIsTornDownWithoutDeepRecursion) {
    Ref<ZWRankPath> path = ZWRankPath::emptyRankPath();
    // Each pass replaces the test's only reference, so a node between the empty path and the last
    // one is held just by the node after it.
    for (int level = 0; level < 200000; ++level)
        path = path->rankPathByAddingRank(ZWRank::zero());
    EXPECT_EQ(path->length(), 200000u);
    EXPECT_EQ(path->rankAtPosition(0), ZWRank::zero());
    // Dropping the last reference frees the 200000 nodes from one destructor's loop; nested calls
    // that deep could exhaust the stack.
    path = nullptr;
}
