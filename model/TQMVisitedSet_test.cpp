#include "model/TQMVisitedSet.h"

#include <gtest/gtest.h>

#include <vector>

// A chain longer than the objects kept in place still remembers every object it met, before and
// after they move into the hash set.
TEST(TQMVisitedSetTest, RemembersEveryObjectOfALongChain) {
    std::vector<int> chain(40);
    TQMVisitedSet<int> seen(&chain[0]);
    EXPECT_FALSE(seen.insert(&chain[0]));
    for (size_t index = 1; index < chain.size(); ++index) {
        EXPECT_TRUE(seen.insert(&chain[index])) << index;
        EXPECT_FALSE(seen.insert(&chain[index - 1])) << index;
    }
    for (int& link : chain)
        EXPECT_TRUE(seen.contains(&link));
    int stranger = 0;
    EXPECT_FALSE(seen.contains(&stranger));
}

// A subtree walk meets far more objects than are kept in place: the table grows several times
// and keeps answering for every object, met or not, and for null as for any other object.
TEST(TQMVisitedSetTest, AnswersForEveryObjectAcrossTableGrowth) {
    std::vector<int> objects(1000);
    TQMVisitedSet<int> seen;
    EXPECT_FALSE(seen.contains(nullptr));
    for (size_t index = 0; index < objects.size(); index += 2)
        EXPECT_TRUE(seen.insert(&objects[index])) << index;
    EXPECT_TRUE(seen.insert(nullptr));
    EXPECT_FALSE(seen.insert(nullptr));
    for (size_t index = 0; index < objects.size(); ++index) {
        bool met = index % 2 == 0;
        EXPECT_EQ(seen.contains(&objects[index]), met) << index;
        EXPECT_EQ(seen.insert(&objects[index]), !met) << index;
    }
    EXPECT_TRUE(seen.contains(nullptr));
}
