/*
 * Checks index sets through their printed ranges, single-member queries, and copying. The first
 * test applies its steps in order to one set, so each expected text depends on the steps before
 * it.
 */
#include "platform/Foundation/NSIndexSet.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

TEST(NSIndexSet, MergesAndSplitsRanges) {
    struct Step {
        bool add;
        NSRange range;
        const char* description;
    };
    // The steps cover joining two runs by filling the gap (4), an empty addition (10, 0),
    // swallowing everything (0, 20), splitting a run (3, 2), and removals that reach past the end
    // (10, 100) or across two runs (2, 4).
    auto set = NSMutableIndexSet::indexSet();
    for (const Step& step : std::vector<Step>{
             {true, {5, 1}, "(5)"},
             {true, {1, 3}, "(1-3, 5)"},
             {true, {4, 1}, "(1-5)"},
             {true, {10, 0}, "(1-5)"},
             {true, {8, 2}, "(1-5, 8-9)"},
             {true, {0, 20}, "(0-19)"},
             {false, {3, 2}, "(0-2, 5-19)"},
             {false, {0, 1}, "(1-2, 5-19)"},
             {false, {10, 100}, "(1-2, 5-9)"},
             {false, {2, 4}, "(1, 6-9)"},
         }) {
        if (step.add)
            set->addIndexesInRange(step.range);
        else
            set->removeIndexesInRange(step.range);
        EXPECT_EQ(set->description()->UTF8String(), step.description);
    }
    // One member from the run 1 and four from 6-9.
    EXPECT_EQ(set->count(), 5u);
    EXPECT_TRUE(set->containsIndex(1));
    EXPECT_FALSE(set->containsIndex(5));
    EXPECT_TRUE(set->containsIndex(9));
    EXPECT_FALSE(set->containsIndex(10));
    EXPECT_EQ(set->firstIndex(), 1u);
    EXPECT_EQ(set->lastIndex(), 9u);
    EXPECT_EQ(set->indexGreaterThanIndex(1), 6u);
    EXPECT_EQ(set->indexGreaterThanIndex(7), 8u);
    EXPECT_EQ(set->indexGreaterThanIndex(9), static_cast<NSUInteger>(NSNotFound));
}

TEST(NSIndexSet, CopiesAndComparesByMembers) {
    auto set = NSMutableIndexSet::indexSet();
    set->addIndex(3);
    // The highest index: the end of its range is 2^32, which does not fit in 32 bits.
    set->addIndex(0xFFFFFFFF);
    Ref<NSIndexSet> frozen = cast<NSIndexSet>(set->copy());
    set->removeIndex(3);
    EXPECT_TRUE(frozen->containsIndex(3));
    EXPECT_EQ(frozen->lastIndex(), 0xFFFFFFFFu);
    // The copy still holds 3, which the original has just lost.
    EXPECT_FALSE(frozen->isEqual(set));
    set->addIndex(3);
    EXPECT_TRUE(frozen->isEqual(set));
    // Copying an immutable set returns the same object.
    EXPECT_EQ(frozen->copy(), frozen);
    EXPECT_EQ(NSIndexSet::indexSet()->firstIndex(), static_cast<NSUInteger>(NSNotFound));
    EXPECT_EQ(NSIndexSet::indexSet()->description()->UTF8String(), "()");
}
