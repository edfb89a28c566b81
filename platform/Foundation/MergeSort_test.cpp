/*
 * Tests the merge sort against std::stable_sort, then for its cost on sorted input, then for its
 * promise to keep all elements under comparators that are no ordering at all.
 */
#include "platform/Foundation/MergeSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

TEST(MergeSort, SortsStablyLikeTheStandardStableSort) {
    std::mt19937 random(7);
    for (size_t count : {0, 1, 2, 3, 17, 64, 100}) {
        std::vector<std::pair<int, size_t>> items;
        // Five possible keys force many ties, and the second member records the starting position,
        // so an unstable sort would show up as a difference.
        for (size_t i = 0; i < count; ++i)
            items.emplace_back(static_cast<int>(random() % 5), i);
        auto expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
        mergeSort(items, [](auto& a, auto& b) {
            return a.first > b.first ? NSOrderedDescending : a.first < b.first ? NSOrderedAscending : NSOrderedSame;
        });
        EXPECT_EQ(items, expected) << count;
    }
}

TEST(MergeSort, InputInOrderTakesAboutOneComparisonPerElement) {
    std::vector<int> items(1000);
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = static_cast<int>(i / 3);  // equal neighbours too
    const std::vector<int> expected = items;
    size_t comparisons = 0;
    mergeSort(items, [&](int a, int b) {
        ++comparisons;
        return a > b ? NSOrderedDescending : a < b ? NSOrderedAscending : NSOrderedSame;
    });
    EXPECT_EQ(items, expected);
    // Each join of two ordered runs costs one comparison: 500 + 250 + 125 + 62 + 31 + 16 + 8 + 4 +
    // 2 + 1 = 999 for 1000 items.
    EXPECT_LT(comparisons, items.size());
}

TEST(MergeSort, EndsWithAPermutationWhateverTheComparatorAnswers) {
    std::mt19937 random(11);
    std::vector<int> items(257);
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = static_cast<int>(i);
    // "Greater" both ways, then answers at random: neither is an ordering.
    mergeSort(items, [](int, int) { return NSOrderedDescending; });
    // The remainder 0 to 2, less one, gives one of the three comparison results.
    mergeSort(items, [&](int, int) { return static_cast<NSComparisonResult>(static_cast<int>(random() % 3) - 1); });
    std::vector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    // With 0 to 256 put in once each, a lost or doubled element would shift the sorted copy away
    // from its indexes.
    for (size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(sorted[i], static_cast<int>(i));
}
