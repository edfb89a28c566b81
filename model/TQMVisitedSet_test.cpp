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
