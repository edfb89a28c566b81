/*
 * Checks how index paths grow, read back, compare and keep their class. Most paths come from a
 * helper that appends to the shared empty path, and results are compared as dotted text or by
 * pointer where sharing a parent matters. A small subclass serves to check the class of appended
 * paths.
 */
#include "foundation/DataStructures/TQIndexPath.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

namespace {

std::string pathText(NSString* string) { return string ? string->UTF8String() : "(null)"; }

// An empty list returns the shared empty path itself, not a copy.
Ref<TQIndexPath> path(std::initializer_list<NSUInteger> indexes) {
    Ref<TQIndexPath> built = TQIndexPath::emptyIndexPath();
    for (NSUInteger index : indexes)
        built = built->indexPathByAddingIndex(index);
    return built;
}

// Adds no behaviour, so only its class tells it from a plain path.
class TaggedIndexPath : public TQIndexPath {
    VORN_DECLARE_CLASS(TaggedIndexPath)
};
VORN_DEFINE_CLASS(TaggedIndexPath, TQIndexPath)

}  // namespace

TEST(TQIndexPath, AppendsSharingTheParentAndReadsIndexesBack) {
    TQIndexPath* empty = TQIndexPath::emptyIndexPath();
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_EQ(pathText(empty->description()), "");
    EXPECT_FALSE(empty->indexPathByRemovingLastIndex());
    EXPECT_EQ(TQIndexPath::emptyIndexPath(), empty);

    Ref<TQIndexPath> four = TQIndexPath::indexPathWithIndex(4);
    EXPECT_EQ(four->length(), 1u);
    EXPECT_EQ(pathText(four->description()), "4");
    EXPECT_EQ(four->indexPathByRemovingLastIndex(), empty);

    Ref<TQIndexPath> oneTwo = path({1, 2});
    // Two paths grow from one parent, showing that appending leaves the parent unchanged and that
    // both point to the same object.
    Ref<TQIndexPath> oneTwoThree = oneTwo->indexPathByAddingIndex(3);
    // The largest 32-bit value has to print as an unsigned number, not as -1.
    Ref<TQIndexPath> oneTwoNine = oneTwo->indexPathByAddingIndex(0xFFFFFFFF);
    EXPECT_EQ(pathText(oneTwoThree->description()), "1.2.3");
    EXPECT_EQ(pathText(oneTwoNine->description()), "1.2.4294967295");
    EXPECT_EQ(oneTwoThree->indexPathByRemovingLastIndex(), oneTwo.get());
    EXPECT_EQ(oneTwoNine->indexPathByRemovingLastIndex(), oneTwo.get());
    EXPECT_EQ(oneTwoThree->length(), 3u);

    const NSUInteger expected[] = {1, 2, 3};
    for (NSUInteger position = 0; position < 3; ++position)
        EXPECT_EQ(oneTwoThree->indexAtPosition(position), expected[position]);
    EXPECT_EQ(oneTwoThree->indexAtPosition(3), 0u);
    EXPECT_EQ(oneTwoThree->indexAtPosition(5), 0u);
    // The fourth slot is a sentinel: it must still hold 9 after three indexes are written.
    NSUInteger buffer[4] = {9, 9, 9, 9};
    oneTwoThree->getIndexes(buffer);
    EXPECT_EQ(buffer[0], 1u);
    EXPECT_EQ(buffer[2], 3u);
    EXPECT_EQ(buffer[3], 9u);
}

TEST(TQIndexPath, ComparesIndexByIndexWithParentsFirstOrLast) {
    struct Case {
        Ref<TQIndexPath> left, right;
        NSComparisonResult parentsFirst, parentsLast;
    };
    // The two orders differ only when one path is a prefix of the other. 1.3 against 1.2.3 is
    // decided at the second index, so it sorts after in both, although it is shorter.
    const Case cases[] = {
        {path({1, 2}), path({1, 2, 3}), NSOrderedAscending, NSOrderedDescending},
        {path({1, 2, 3}), path({1, 2}), NSOrderedDescending, NSOrderedAscending},
        {path({1, 3}), path({1, 2, 3}), NSOrderedDescending, NSOrderedDescending},
        {path({1, 2, 3}), path({1, 2, 3}), NSOrderedSame, NSOrderedSame},
        {path({}), path({0}), NSOrderedAscending, NSOrderedDescending},
        {path({0xFFFFFFFF}), path({1}), NSOrderedDescending, NSOrderedDescending},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left->compare(c.right), c.parentsFirst) << pathText(c.left->description()) << " " << pathText(c.right->description());
        EXPECT_EQ(c.left->parentsLastCompare(c.right), c.parentsLast) << pathText(c.left->description());
    }
    Ref<TQIndexPath> same = path({5});
    EXPECT_EQ(same->compare(same), NSOrderedSame);
    EXPECT_EQ(same->compare(nullptr), NSOrderedAscending);
    // A string with the same text is still an object of another class, so the path sorts before
    // it.
    EXPECT_EQ(same->parentsLastCompare(NS("5")), NSOrderedAscending);
}

TEST(TQIndexPath, AppendingKeepsTheReceiversClass) {
    // Starts from a tagged path without indexes, because the shared empty path is a plain one and
    // would produce plain paths. The second append shows that the class carries on beyond the
    // first.
    Ref<TQIndexPath> tagged = make<TaggedIndexPath>();
    Ref<TQIndexPath> longer = tagged->indexPathByAddingIndex(7)->indexPathByAddingIndex(8);
    EXPECT_TRUE(longer->isKindOfClass(TaggedIndexPath::classObject()));
    EXPECT_EQ(pathText(longer->description()), "7.8");
}
