#include "platform/Foundation/FlatHashIndex.h"

#include <gtest/gtest.h>

#include <set>
#include <random>

namespace {

// Entries with few distinct hashes, many of them at the top of the slot array, so that runs
// collide and wrap around its end; every entry stays findable through insertions and removals.
TEST(FlatHashIndex, KeepsEveryEntryFindableThroughCollidingRunsAndRemovals) {
    std::mt19937 random(7);
    std::vector<uint32_t> hashOf;        // by position: the entry's hash
    std::set<uint32_t> present;          // the positions still recorded
    FlatHashIndex index;
    auto samePosition = [](uint32_t wanted) { return [wanted](uint32_t position) { return position == wanted; }; };
    for (int step = 0; step < 4000; ++step) {
        bool insert = present.size() < 40 || random() % 3 != 0;
        if (insert) {
            uint32_t hash = (random() % 2 ? 0xffffffffu - random() % 4 : random() % 8);
            auto position = static_cast<uint32_t>(hashOf.size());
            auto [found, added] = index.findOrInsert(hash, position, samePosition(position));
            ASSERT_TRUE(added);
            ASSERT_EQ(found, position);
            hashOf.push_back(hash);
            present.insert(position);
        } else {
            auto victim = present.begin();
            std::advance(victim, random() % present.size());
            index.remove(hashOf[*victim], *victim);
            present.erase(victim);
        }
        if (step % 97 == 0) {
            for (uint32_t position = 0; position < hashOf.size(); ++position) {
                uint32_t found = index.find(hashOf[position], samePosition(position));
                ASSERT_EQ(found, present.count(position) ? position : FlatHashIndex::notFound) << step;
            }
        }
    }
    EXPECT_EQ(index.count(), present.size());
    auto [existing, added] = index.findOrInsert(hashOf[*present.begin()], 99999, samePosition(*present.begin()));
    EXPECT_FALSE(added);
    EXPECT_EQ(existing, *present.begin());
}

}  // namespace
