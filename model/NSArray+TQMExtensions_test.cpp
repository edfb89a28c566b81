/*
 * Checks the ranks a move hands out, by building siblings and movers with chosen ranks, moving,
 * and reading the ranks back from the objects. The expected numbers follow one rule: the free keys
 * of the gap are divided by the number of objects to give a step, and the first object lands half
 * a step in. Siblings are given in ascending order, save where equal keys are to be repaired.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "model/NSArray+TQMExtensions.h"
#include "model/TestSupport/TQMStoreTest.h"

using namespace tqm_test;

namespace {

class RankMoveTest : public TQMStoreTest {
protected:
    // Siblings with these ranks, sorted as given.
    Ref<NSMutableArray> siblings(const std::vector<int32_t>& ranks) {
        Ref<NSMutableArray> array = NSMutableArray::array();
        for (int32_t rank : ranks) {
            std::string key = "s" + std::to_string(_next++);
            array->addObject(task(key.c_str(), {{TQMRankKey, NSNumber::numberWithInt(rank)}}));
        }
        return array;
    }
    TQMTask* mover() {
        std::string key = "m" + std::to_string(_next++);
        return task(key.c_str(), {{TQMRankKey, NSNumber::numberWithInt(0)}});
    }
    static int32_t rankOf(NSObject* object) {
        return cast<NSNumber>(object->valueForKey(TQMRankKey).get())->intValue();
    }
    static std::vector<int32_t> ranksOf(NSArray* array) {
        std::vector<int32_t> ranks;
        for (NSObject* object : *array)
            ranks.push_back(rankOf(object));
        return ranks;
    }

private:
    // Runs on across calls, so a test that builds two arrays or several movers gets a new key
    // string for each task.
    int _next = 0;
};

TEST_F(RankMoveTest, PlacesMovedObjectsInTheMiddleOfTheGap) {
    struct Case {
        std::vector<int32_t> ranks;
        NSUInteger index;
        int moved;
        std::vector<int32_t> expected;
    };
    // In the second case keys 1 to 8 are free: two objects give a step of 4, so they land at 1 + 2
    // = 3 and at 7. With no siblings the gap is the whole range and its middle is 0.
    const Case cases[] = {
        {{10, 20}, 1, 1, {15}},
        {{0, 9}, 1, 2, {3, 7}},
        {{}, 0, 1, {0}},
        {{0, 100}, 2, 1, {101 + (INT32_MAX - 101 + 1) / 2}},
        {{INT32_MIN + 10}, 0, 1, {INT32_MIN + 5}},
    };
    for (const Case& c : cases) {
        Ref<NSMutableArray> array = siblings(c.ranks);
        Ref<NSMutableArray> moving = NSMutableArray::array();
        for (int i = 0; i < c.moved; ++i)
            moving->addObject(mover());
        moveObjects_toIndex_inArraySortedByIntegerKey(array, moving, c.index, TQMRankKey);
        EXPECT_EQ(ranksOf(moving), c.expected) << "index " << c.index;
        EXPECT_EQ(ranksOf(array), c.ranks);
    }
}

TEST_F(RankMoveTest, IgnoresTheMovedObjectsOwnRankAndDeletedSiblings) {
    Ref<NSMutableArray> array = siblings({10, 14, 20});
    // Were its own 14 counted, the gap would be 11 to 13 and the result 12; without it, 11 to 19
    // gives 15.
    NSObject* own = array->objectAtIndex(1);
    moveObjects_toIndex_inArraySortedByIntegerKey(array, NSArray::arrayWithObjects({own}), 1, TQMRankKey);
    EXPECT_EQ(rankOf(own), 15);

    Ref<NSError> error;
    ASSERT_TRUE(context->deleteObject_error(cast<VYVObject>(array->objectAtIndex(2)), &error));
    TQMTask* moved = mover();
    moveObjects_toIndex_inArraySortedByIntegerKey(array, NSArray::arrayWithObjects({moved}), 3, TQMRankKey);
    EXPECT_GT(rankOf(moved), 15);
    EXPECT_LT(rankOf(moved), INT32_MAX);
    // The deleted 20 is passed over, so the gap runs from 16 to the highest key and the result is
    // 2^30 + 8.
    EXPECT_GT(rankOf(moved), 1 << 30);
}

TEST_F(RankMoveTest, RepairsEqualNeighboursWithoutGoingBelowTheLowestKey) {
    Ref<NSMutableArray> array = siblings({5, 5, 9});
    // Null objects end the call after the repair: from the end, 9 and 5 stand, and the first 5 is
    // lowered to 4.
    moveObjects_toIndex_inArraySortedByIntegerKey(array, nullptr, 0, TQMRankKey);
    EXPECT_EQ(ranksOf(array), (std::vector<int32_t>{4, 5, 9}));

    Ref<NSMutableArray> floor = siblings({INT32_MIN, INT32_MIN, INT32_MIN + 1});
    moveObjects_toIndex_inArraySortedByIntegerKey(floor, nullptr, 0, TQMRankKey);
    EXPECT_EQ(ranksOf(floor), (std::vector<int32_t>{INT32_MIN, INT32_MIN, INT32_MIN + 1}));
}

TEST_F(RankMoveTest, RenumbersEvenlyOnceWhenTheGapIsFull) {
    Ref<NSMutableArray> array = siblings({10, 12, INT32_MAX});
    TQMTask* moved = mover();
    // Only 11 is free between 10 and 12, and a gap of a single key is refused, so the three
    // siblings are spread first.
    moveObjects_toIndex_inArraySortedByIntegerKey(array, NSArray::arrayWithObjects({moved}), 1, TQMRankKey);
    const int64_t step = (int64_t(1) << 32) / 3;
    const int32_t first = static_cast<int32_t>(INT32_MIN + step / 2);
    EXPECT_EQ(ranksOf(array), (std::vector<int32_t>{first, static_cast<int32_t>(first + step),
                                                      static_cast<int32_t>(first + 2 * step)}));
    EXPECT_GT(rankOf(moved), first);
    EXPECT_LT(rankOf(moved), first + step);

    // A full range at the top: moving to the end of siblings whose last key is the highest.
    Ref<NSMutableArray> top = siblings({0, INT32_MAX});
    TQMTask* last = mover();
    // The two siblings move to -2^30 and 2^30, which opens room above the last one.
    moveObjects_toIndex_inArraySortedByIntegerKey(top, NSArray::arrayWithObjects({last}), 2, TQMRankKey);
    EXPECT_LT(rankOf(top->objectAtIndex(0)), rankOf(top->objectAtIndex(1)));
    EXPECT_GT(rankOf(last), rankOf(top->objectAtIndex(1)));
}

}  // namespace
