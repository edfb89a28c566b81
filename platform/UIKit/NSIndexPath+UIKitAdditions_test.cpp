/*
 * Checks that the section is stored before the row, and that a path too short for a level answers
 * NSNotFound.
 */
#include <gtest/gtest.h>

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

TEST(NSIndexPathUIKitAdditions, SectionComesFirstAndMissingLevelsAnswerNotFound) {
    Ref<NSIndexPath> path = indexPathForRow_inSection(7, 2);
    EXPECT_EQ(path->length(), 2u);
    EXPECT_EQ(path->indexAtPosition(0), 2u);
    EXPECT_EQ(section(path.get()), 2);
    EXPECT_EQ(row(path.get()), 7);
    // Equality goes by the indexes, so a path built by hand matches one from the helper.
    EXPECT_TRUE(path->isEqual(make<NSIndexPath>(std::vector<NSUInteger>{2, 7}).get()));

    Ref<NSIndexPath> sectionOnly = make<NSIndexPath>(std::vector<NSUInteger>{4});
    EXPECT_EQ(section(sectionOnly.get()), 4);
    EXPECT_EQ(row(sectionOnly.get()), NSNotFound);
    EXPECT_EQ(section(make<NSIndexPath>().get()), NSNotFound);
}
