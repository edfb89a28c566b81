#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "object-database/TestSupport/VYVTestContext.h"
#include "object-database/VYVModel.h"

using namespace vorn_test;

namespace {

using VYVObjectReadsThreadsTest = VYVContextTest;

}  // namespace

// Values that a fetch made on this thread, and that no other thread had seen, reach another
// thread through owning reads; that thread takes and drops owners of them while this one reads
// them again by borrowing. The borrowing reads must leave the counts to the owners: a count
// changed there without an atomic loses changes made on the other thread at the same moment.
TEST_F(VYVObjectReadsThreadsTest, BorrowingReadsLeaveCountsToOwnersOnOtherThreads) {
    constexpr int taskCount = 64;
    for (int index = 0; index < taskCount; ++index) {
        std::string key = "t" + std::to_string(index);
        insert("Task", key.c_str(), {{"name", NSString::stringWithUTF8String("Task " + std::to_string(index))}});
    }
    ASSERT_TRUE(save());
    Ref<NSMutableArray> tasks = fetch(reopened(), "Task");
    ASSERT_EQ(tasks->count(), static_cast<NSUInteger>(taskCount));
    NSString* name = VYVModel::internName(NS("name"));
    std::vector<id> names;
    std::vector<int32_t> owners;
    for (const id& task : *tasks) {
        names.push_back(task->valueForKey(name));
        owners.push_back(names.back()->retainCount());
    }

    std::atomic<bool> finished = false;
    std::thread other([&names, &finished] {
        for (int round = 0; round < 2000; ++round)
            for (const id& value : names) {
                id held = value;
                held = nullptr;
            }
        finished = true;
    });
    int rounds = 0;
    while (!finished || rounds == 0) {
        for (NSUInteger index = 0; index < tasks->count(); ++index) {
            auto* task = static_cast<VYVObject*>(tasks->objectAtIndex(index));
            EXPECT_EQ(task->readValueForKey(name).get(), names[index].get());
        }
        ++rounds;
    }
    other.join();
    for (size_t index = 0; index < names.size(); ++index)
        EXPECT_EQ(names[index]->retainCount(), owners[index]) << "task " << index;
}
