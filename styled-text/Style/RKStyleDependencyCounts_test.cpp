/*
 * Checks the open table of dependency counts with enough participants to make it grow repeatedly
 * from empty. Counts are built up over several rounds, read back, and then participants are placed
 * in two halves to see when the table reports that all are placed.
 */
#include "styled-text/Style/RKStyleDependencyCounts.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Addresses 16 bytes apart, as an allocator hands out small objects; never dereferenced.
alignas(16) std::array<char, 16 * 1001> participantStorage;

RKStyleListener* participant(size_t index) {
    return reinterpret_cast<RKStyleListener*>(participantStorage.data() + 16 * index);
}

}  // namespace

TEST(RKStyleDependencyCounts, KeepsEveryCountThroughGrowthAndForgetsPlacedParticipants) {
    constexpr size_t count = 1000;
    RKStyleDependencyCounts counts;
    for (size_t round = 0; round < 3; ++round) {
        for (size_t i = 0; i < count; ++i) {
            // Rounds 0 to 2 count a participant while i % 3 >= round, so i = 3 is counted once, i
            // = 4 twice and i = 5 three times, which gives i % 3 + 1.
            if (i % 3 >= round)
                ++counts.countOf(participant(i));
        }
    }
    for (size_t i = 0; i < count; ++i) {
        ASSERT_NE(counts.unplacedCountOf(participant(i)), nullptr) << i;
        EXPECT_EQ(*counts.unplacedCountOf(participant(i)), i % 3 + 1) << i;
    }
    EXPECT_EQ(counts.unplacedCountOf(participant(count)), nullptr);

    for (size_t i = 0; i < count; i += 2)
        counts.place(participant(i));
    EXPECT_FALSE(counts.allPlaced());
    EXPECT_EQ(counts.unplacedCountOf(participant(0)), nullptr);
    ASSERT_NE(counts.unplacedCountOf(participant(1)), nullptr);
    EXPECT_EQ(*counts.unplacedCountOf(participant(1)), 2u);
    // Placing again or placing a stranger changes nothing.
    counts.place(participant(0));
    counts.place(participant(count));
    for (size_t i = 1; i < count; i += 2)
        counts.place(participant(i));
    EXPECT_TRUE(counts.allPlaced());
}
