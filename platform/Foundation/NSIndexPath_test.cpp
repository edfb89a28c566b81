/*
 * Checks the ordering of index paths, and that a path grown by one index equals, hashes and prints
 * like one built whole.
 */
#include "platform/Foundation/NSIndexPath.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSString.h"

TEST(NSIndexPath, ComparesIndexByIndexWithPrefixesFirst) {
    auto path = [](std::vector<NSUInteger> indexes) { return make<NSIndexPath>(std::move(indexes)); };
    EXPECT_EQ(path({0, 3})->compare(path({0, 3})), NSOrderedSame);
    EXPECT_EQ(path({0, 3})->compare(path({1})), NSOrderedAscending);
    EXPECT_EQ(path({0})->compare(path({0, 0})), NSOrderedAscending);
    // The first differing index decides, so the shorter path comes later here.
    EXPECT_EQ(path({2, 0})->compare(path({1, 9, 9})), NSOrderedDescending);
    EXPECT_EQ(path({})->compare(path({0})), NSOrderedAscending);

    Ref<NSIndexPath> grown = path({0})->indexPathByAddingIndex(3);
    EXPECT_TRUE(grown->isEqual(path({0, 3})));
    EXPECT_EQ(grown->hash(), path({0, 3})->hash());
    EXPECT_EQ(grown->indexAtPosition(1), 3u);
    EXPECT_EQ(grown->indexAtPosition(2), static_cast<NSUInteger>(NSNotFound));
    std::string text = grown->description()->UTF8String();
    // Compares from the brace on, because the object's address before it varies between runs.
    EXPECT_EQ(text.substr(text.find('{')), "{length = 2, path = 0 - 3}");
}
