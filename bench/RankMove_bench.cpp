// Moving one task among 10,000 siblings by rank, against SQLite driven by hand on the same saved
// database, in the same run:
// - a move that finds room between its new neighbours, which writes one rank;
// - a move to the end of siblings packed up against the top of the range, which renumbers all of
//   them evenly and then places the task;
// - the baseline: one UPDATE of all 10,000 ranks in one transaction.
// The moves run on fetched tasks through the model's setters, the editing context's change
// notices included; the baseline writes the database file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/RatioReporter.h"
#include "model/NSArray+TQMExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

constexpr int kSiblings = 10000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
    std::abort();
}

// A saved database of one project whose root task has 10,000 actions, opened with every action
// fetched and sorted by rank.
struct Siblings {
    Siblings() {
        TQMUseSourceTreeResources();
        owner = make<TQMTestDataStoreOwner>(nullptr);
        store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() ||
            !store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("ranks.db"))),
                                       nullptr))
            fail("cannot make the database");
        context = store->editingContext();
        context->setUndoManager(nullptr);
        Ref<NSNumber> no = NSNumber::numberWithBool(false);
        Ref<VYVObject> root = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            TQMTaskEntityName, context, NS("root"));
        for (NSString* key : {TQMSequentialKey, TQMCompleteWhenChildrenCompleteKey})
            root->setValue_forKey(no, key);
        for (int index = 0; index < kSiblings; ++index) {
            Ref<VYVObject> task = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
                TQMTaskEntityName, context, NSString::stringWithFormat(NS("t%d"), index));
            for (NSString* key : {TQMSequentialKey, TQMCompleteWhenChildrenCompleteKey})
                task->setValue_forKey(no, key);
            task->setValue_forKey(NSNumber::numberWithInt(index * 1000), TQMRankKey);
            task->setValue_forKey(root, TQMParentKey);
        }
        if (!context->saveWithDate_error(NSDate::date(), nullptr))
            fail("cannot save");
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(store->model()->entityNamed(TQMTaskEntityName));
        Ref<NSMutableArray> fetched = context->executeFetchRequest_error(request, nullptr);
        if (!fetched)
            fail("cannot fetch the siblings");
        fetched->removeObjectIdenticalTo(root);
        tasks = fetched;
        if (tasks->count() != kSiblings)
            fail("cannot fetch the siblings");
        tasks->sortUsingDescriptors(TQMRankSortDescriptors());
    }

    void setRanks(int32_t first, int32_t step) {
        for (NSUInteger i = 0; i < tasks->count(); ++i)
            tasks->objectAtIndex(i)->setValue_forKey(NSNumber::numberWithInt(first + int32_t(i) * step), TQMRankKey);
    }

    vorn_test::TemporaryFolder folder{"tqm-rank-bench"};
    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    Ref<TQMEditingContext> context;
    Ref<NSMutableArray> tasks;
};

Siblings& siblings() {
    static Siblings* shared = new Siblings;
    return *shared;
}

// The last sibling goes between the two before it and back to the end, in turn; the array is
// kept sorted, so every move finds room and writes one rank.
void BM_MoveWithRoom(benchmark::State& state) {
    Siblings& s = siblings();
    s.setRanks(0, 1000);
    NSMutableArray* tasks = s.tasks;
    const NSUInteger last = tasks->count() - 1;
    bool atEnd = true;
    for (auto _ : state) {
        Ref<NSArray> mover = NSArray::arrayWithObject(tasks->objectAtIndex(atEnd ? last : last - 1));
        moveObjects_toIndex_inArraySortedByIntegerKey(tasks, mover, atEnd ? last - 1 : tasks->count(), TQMRankKey);
        id before = tasks->objectAtIndex(last - 1);
        tasks->replaceObjectAtIndex_withObject(last - 1, tasks->objectAtIndex(last));
        tasks->replaceObjectAtIndex_withObject(last, before);
        atEnd = !atEnd;
    }
}

// Siblings packed against the top of the range leave no room at the end: each move renumbers.
void BM_MoveWithRenumbering(benchmark::State& state) {
    Siblings& s = siblings();
    NSMutableArray* tasks = s.tasks;
    for (auto _ : state) {
        state.PauseTiming();
        s.setRanks(INT32_MAX - (kSiblings - 1), 1);
        state.ResumeTiming();
        moveObjects_toIndex_inArraySortedByIntegerKey(tasks, NSArray::arrayWithObject(tasks->objectAtIndex(0)),
                                                      tasks->count(), TQMRankKey);
    }
    // The first sibling went to the end, so the array no longer follows the ranks.
    tasks->sortUsingDescriptors(TQMRankSortDescriptors());
}

void BM_SQLiteUpdateAllRanks(benchmark::State& state) {
    sqlite3* database = siblings().store->database()->_sqlite();
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(database, "UPDATE Task SET rank = ? WHERE persistentIdentifier = ?", -1, &update, nullptr) !=
        SQLITE_OK)
        fail("cannot prepare the update");
    std::vector<std::string> keys;
    for (int index = 0; index < kSiblings; ++index)
        keys.push_back("t" + std::to_string(index));
    int32_t base = 0;
    for (auto _ : state) {
        base += 7;
        sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
        for (int index = 0; index < kSiblings; ++index) {
            sqlite3_reset(update);
            sqlite3_bind_int(update, 1, base + index * 1000);
            sqlite3_bind_text(update, 2, keys[index].c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(update) != SQLITE_DONE)
                fail("update failed");
        }
        if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("commit failed");
    }
    sqlite3_finalize(update);
}

}  // namespace

BENCHMARK(BM_MoveWithRoom)->Name("MoveWithRoom")->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_MoveWithRenumbering)->Name("MoveWithRenumbering")->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SQLiteUpdateAllRanks)->Name("SQLiteUpdateAllRanks")->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"move one of 10,000 siblings, with room", "MoveWithRoom", "SQLiteUpdateAllRanks", "SQLite UPDATE of all ranks",
         0.1},
        {"move one of 10,000 siblings, renumbering", "MoveWithRenumbering", "SQLiteUpdateAllRanks",
         "SQLite UPDATE of all ranks", 10.0},
    });
}
