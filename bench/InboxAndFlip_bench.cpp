// Two batch operations of the task model against one UPDATE of the same rows by SQLite driven by
// hand, in the same run:
// - one firing of the overdue controller's timer when 1,000 actions fall due at the same moment
//   (the flags recomputed, the change announced), against an UPDATE of their overdue column;
// - processing 1,000 inbox items that have their project, against an UPDATE of their inbox column.
// Each iteration first puts the library back as it was, untimed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

#include "bench/OpenModelStore.h"
#include "bench/RatioReporter.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMTask.h"
#include "model/TQMTaskElapsedDateController.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

using vorn_bench::fail;

constexpr int kActions = 1000;
constexpr double kStart = 1000000;

// A fresh store with one active project of 1,000 actions, the actions either in the inbox (with
// the project already chosen) or filed in it.
struct Library {
    explicit Library(bool inInbox) {
        TQMUseSourceTreeResources();
        owner = make<TQMTestDataStoreOwner>(nullptr);
        store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() ||
            !store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("b.db"))),
                                       nullptr))
            fail("cannot make the database");
        context = store->editingContext();
        context->setUndoManager(nullptr);
        Ref<NSNumber> no = NSNumber::numberWithBool(false);
        VYVObject* root = insert(TQMTaskEntityName, NS("p"),
                                 {{TQMNameKey, NS("project")}, {TQMSequentialKey, no},
                                  {TQMCompleteWhenChildrenCompleteKey, no}});
        insert(TQMProjectInfoEntityName, NS("p"),
               {{TQMStatusKey, TQMStatusActive}, {TQMFolderEffectiveActiveKey, NSNumber::numberWithBool(true)},
                {TQMTaskKey, root}});
        for (int index = 0; index < kActions; ++index)
            actions.push_back(cast<TQMTask>(insert(
                TQMTaskEntityName, NSString::stringWithFormat(NS("t%d"), index),
                {{TQMNameKey, NS("action")}, {TQMSequentialKey, no}, {TQMCompleteWhenChildrenCompleteKey, no},
                 {TQMRankKey, NSNumber::numberWithInt(index)}, {TQMParentKey, root},
                 {TQMInInboxKey, NSNumber::numberWithBool(inInbox)}})));
        save();
    }
    ~Library() {
        actions.clear();
        context->reset();
    }

    VYVObject* insert(NSString* entity, NSString* primaryKey, std::initializer_list<std::pair<NSString*, id>> values) {
        Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            entity, context, primaryKey);
        for (const auto& [name, value] : values)
            inserted->setValue_forKey(value, name);
        // The context keeps what it inserts, so the borrowed pointer outlives this call.
        VYVObject* object = inserted;
        return object;
    }
    void save() {
        if (!context->saveWithDate_error(NSDate::date(), nullptr))
            fail("cannot save");
    }
    // Runs an UPDATE of every action's row, each run flipping the column.
    void updateEveryAction(const char* column) {
        sqlite3* database = store->database()->_sqlite();
        std::string sql = std::string("UPDATE Task SET ") + column + " = NOT " + column + " WHERE parent = 'p'";
        if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("cannot update");
        if (sqlite3_changes(database) != kActions)
            fail("the update missed rows");
    }

    vorn_test::TemporaryFolder folder{"tqm-inbox-flip-bench"};
    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    Ref<TQMEditingContext> context;
    std::vector<Ref<TQMTask>> actions;
};

void runPass() {
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceReferenceDate(0));
}

void BM_OverdueFiring(benchmark::State& state) {
    VirtualClock clock{kStart};
    Library library(false);
    TQMTaskElapsedDateController* overdue = library.store->caches()->taskElapsedOverdueDateController();
    for (auto _ : state) {
        state.PauseTiming();
        Ref<NSDate> due = NSDate::dateWithTimeIntervalSinceReferenceDate(clock.now() + 600);
        for (TQMTask* action : library.actions)
            action->setDateDue(due);
        library.save();
        overdue->resetTimer();
        NSTimer* timer = overdue->timer();
        if (!timer)
            fail("no timer for the due date");
        clock.set(timer->fireDate()->timeIntervalSinceReferenceDate());
        state.ResumeTiming();
        runPass();
    }
    if (!cast<NSNumber>(library.actions.front()->valueForKey(TQMIsOverdueKey).get())->boolValue())
        fail("the firing did not flip the flag");
}

void BM_UpdateOverdueRows(benchmark::State& state) {
    Library library(false);
    for (auto _ : state)
        library.updateEveryAction("isOverdue");
}

void BM_ProcessInbox(benchmark::State& state) {
    Library library(true);
    TQMDataStoreCaches* caches = library.store->caches();
    for (auto _ : state) {
        state.PauseTiming();
        for (TQMTask* action : library.actions)
            action->setInInbox(NSNumber::numberWithBool(true));
        library.context->processPendingChanges();
        state.ResumeTiming();
        caches->processInboxAndRemoveEmptyTasks(true);
    }
    if (caches->inboxTaskFetch()->objects()->count() != 0)
        fail("items stayed in the inbox");
}

void BM_UpdateInboxRows(benchmark::State& state) {
    Library library(true);
    for (auto _ : state)
        library.updateEveryAction("inInbox");
}

}  // namespace

BENCHMARK(BM_OverdueFiring)->Name("OverdueFiring")->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_UpdateOverdueRows)->Name("UpdateOverdueRows")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ProcessInbox)->Name("ProcessInbox")->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_UpdateInboxRows)->Name("UpdateInboxRows")->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"one firing for 1,000 actions falling due at once", "OverdueFiring", "UpdateOverdueRows",
         "UPDATE of their rows", 3.0},
        {"processing 1,000 inbox items", "ProcessInbox", "UpdateInboxRows", "UPDATE of their rows", 3.0},
    });
}
