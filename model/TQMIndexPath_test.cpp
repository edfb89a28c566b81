/*
 * Checks index paths against expectations written out by hand: both orderings over a table of
 * pairs, the reading of parents and indexes, and sorting through a descriptor. The paths are built
 * one index at a time from the empty path, and their dotted descriptions label failures and spell
 * out the sorted order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/TQMIndexPath.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

// Each call builds a new chain, so two calls with the same indexes give separate nodes that meet
// only at the empty path. Such pairs must compare equal by their indexes, not by identity.
Ref<TQMIndexPath> path(std::initializer_list<uint32_t> indexes) {
    Ref<TQMIndexPath> result = TQMIndexPath::emptyIndexPath();
    for (uint32_t index : indexes)
        result = result->indexPathByAddingIndex(index);
    return result;
}

std::string indexPathText(NSObject* object) { return object->description()->UTF8String(); }

}  // namespace

TEST(TQMIndexPath, ComparesIndexByIndexWithParentsFirstOrLast) {
    struct Case {
        Ref<TQMIndexPath> a, b;
        NSComparisonResult parentsFirst, parentsLast;
    };
    // Extending this one object gives chains that meet at a node with indexes, which separate
    // calls to path do not.
    const Ref<TQMIndexPath> shared = path({1, 2});
    // The pair 0x7fffffff and 0x80000000 would change order if the indexes were compared as signed
    // numbers, and 0xffffffff would then fall below 0.
    const Case cases[] = {
        {path({1}), path({1, 2}), NSOrderedAscending, NSOrderedDescending},
        {path({1, 2}), path({1, 2, 1}), NSOrderedAscending, NSOrderedDescending},
        {path({1, 2}), path({1}), NSOrderedDescending, NSOrderedAscending},
        {path({1, 9}), path({1, 10}), NSOrderedAscending, NSOrderedAscending},
        {path({1, 2}), path({1, 2}), NSOrderedSame, NSOrderedSame},
        {path({0x7fffffff}), path({0x80000000u}), NSOrderedAscending, NSOrderedAscending},
        {path({0xffffffffu}), path({0, 5}), NSOrderedDescending, NSOrderedDescending},
        {path({}), path({0}), NSOrderedAscending, NSOrderedDescending},
        // The topmost difference decides, not the deepest; also between paths sharing a prefix.
        {path({2, 1}), path({1, 9}), NSOrderedDescending, NSOrderedDescending},
        {shared->indexPathByAddingIndex(5)->indexPathByAddingIndex(1),
         shared->indexPathByAddingIndex(3)->indexPathByAddingIndex(9), NSOrderedDescending, NSOrderedDescending},
        {shared, shared->indexPathByAddingIndex(0), NSOrderedAscending, NSOrderedDescending},
        {shared->indexPathByAddingIndex(4), path({1, 2, 4}), NSOrderedSame, NSOrderedSame},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->compare(c.b), c.parentsFirst) << indexPathText(c.a) << " vs " << indexPathText(c.b);
        EXPECT_EQ(c.a->parentsLastCompare(c.b), c.parentsLast) << indexPathText(c.a) << " vs " << indexPathText(c.b);
    }
    // A string and null are both no index path, so the receiver comes first.
    EXPECT_EQ(path({1})->compare(NS("1")), NSOrderedAscending);
    EXPECT_EQ(path({1})->compare(nullptr), NSOrderedAscending);
}

TEST(TQMIndexPath, SharesPrefixesAndReadsItsIndexes) {
    Ref<TQMIndexPath> parent = TQMIndexPath::indexPathWithIndex(3);
    Ref<TQMIndexPath> child = parent->indexPathByAddingIndex(0)->indexPathByAddingIndex(4294967295u);
    EXPECT_EQ(child->length(), 3u);
    // Two steps up must reach the very object the child was made from, not an equal copy.
    EXPECT_EQ(child->indexPathByRemovingLastIndex()->indexPathByRemovingLastIndex(), parent.get());
    EXPECT_EQ(TQMIndexPath::emptyIndexPath(), TQMIndexPath::emptyIndexPath());
    EXPECT_EQ(TQMIndexPath::emptyIndexPath()->indexPathByRemovingLastIndex(), nullptr);
    EXPECT_EQ(child->indexAtPosition(0), 3u);
    EXPECT_EQ(child->indexAtPosition(2), 4294967295u);
    // Position 3 equals the length, so it is the first one refused.
    EXPECT_THROW(child->indexAtPosition(3), NSException);
    std::vector<uint32_t> indexes(3);
    child->getIndexes(indexes.data());
    EXPECT_EQ(indexes, (std::vector<uint32_t>{3, 0, 4294967295u}));
    EXPECT_EQ(indexPathText(child), "3.0.4294967295");
    EXPECT_EQ(indexPathText(TQMIndexPath::emptyIndexPath()), "");
}

TEST(TQMIndexPath, SortsByNameThroughSortDescriptors) {
    // As text, 1.10 would come before 1.9.1; as numbers, 9 comes before 10. The path 1 precedes
    // both because it begins them.
    Ref<NSArray> paths = NSArray::arrayWithObjects({path({1, 10}), path({1}), path({1, 9, 1}), path({0, 4})});
    // With a null key the descriptor compares the paths themselves, and it names no comparison, so
    // the default "compare:" has to be found by name.
    Ref<NSArray> sorted = paths->sortedArrayUsingDescriptors(
        NSArray::arrayWithObject(NSSortDescriptor::sortDescriptorWithKey_ascending(nullptr, true)));
    std::string order;
    for (const id& each : *sorted)
        order += indexPathText(each) + " ";
    EXPECT_EQ(order, "0.4 1 1.9.1 1.10 ");
}
