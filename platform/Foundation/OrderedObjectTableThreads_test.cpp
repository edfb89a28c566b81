/*
 * Runs four threads that each snapshot one immutable set, take a mutable copy and change it, then
 * checks the counts and that the shared set kept its members.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Foundation/Foundation.h"

// Copies of one set share its storage across threads until each changes its own.
TEST(OrderedObjectTable, ThreadsChangeTheirCopiesOfOneSharedSet) {
    Ref<NSMutableSet> members = NSMutableSet::set();
    for (int index = 0; index < 200; ++index)
        members->addObject(NSNumber::numberWithInt(index));
    Ref<NSSet> shared = NSSet::setWithSet(members);
    members = nullptr;

    std::vector<std::thread> threads;
    // One element per thread, written by that thread alone and read after the joins, so the vector
    // needs no lock.
    std::vector<NSUInteger> counts(4);
    for (size_t thread = 0; thread < counts.size(); ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 50; ++round) {
                Ref<NSSet> snapshot = NSSet::setWithSet(shared);
                Ref<NSMutableSet> own = cast<NSMutableSet>(snapshot->mutableCopy());
                own->removeObject(NSNumber::numberWithInt(round));
                own->addObject(NSNumber::numberWithInt(1000 + static_cast<int>(thread)));
                // Rounds 0 to 49 each remove a member and 1000 to 1003 are new, so the copy stays
                // at 200; with the snapshot's 200 that makes 400.
                counts[thread] = own->count() + snapshot->count();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (NSUInteger count : counts)
        EXPECT_EQ(count, 400u);
    EXPECT_EQ(shared->count(), 200u);
    EXPECT_TRUE(shared->containsObject(NSNumber::numberWithInt(0)));
}
