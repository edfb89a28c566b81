// What the derived task state costs, against SQLite driven by hand in the same run, on a library
// of N actions in N/50 projects (so every project holds 50 actions at each size), N/500 folders
// and N/200 contexts:
// - the full summary pass after loading (every project and context asks for an update), against
//   a plain SELECT of every task row;
// - completing (or reopening) one action and saving, against a plain UPDATE of its row and a
//   SELECT of its project's rows;
// - the same edit at 1,000 and at 10,000 actions: one edit's cost must not grow with the library.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/OpenModelStore.h"
#include "bench/RatioReporter.h"
#include "platform/Foundation/Foundation.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

using vorn_bench::insert;

using vorn_bench::fail;

// Keys are a prefix and a number, such as "t2". The benchmarks spell the same keys out by hand, in
// NS("t2") and in their SQL, so a change of this format must be made there too.
Ref<NSString> key(const char* prefix, int index) { return NSString::stringWithFormat(NS("%s%d"), prefix, index); }

// A saved library of the given number of actions, made once per size.
class Library {
public:
    // Looks the size up in a map that lives until the process exits. operator[] adds an empty
    // pointer for a new size, which is filled at once, so benchmarks of one size get the same
    // database path and the making of it happens before their timed loops.
    static Library& ofSize(int actions) {
        static std::map<int, std::unique_ptr<Library>> made;
        std::unique_ptr<Library>& library = made[actions];
        if (!library)
            library.reset(new Library(actions));
        return *library;
    }
    std::string path() const { return _folder.path("library.db"); }

private:
    // The folder member is made before this body runs, so path() can be used here. The store is
    // local: everything has to be saved before the constructor returns, because later users open
    // the file by its path.
    explicit Library(int actions) {
        TQMUseSourceTreeResources();
        Ref<TQMTestDataStoreOwner> owner = make<TQMTestDataStoreOwner>(nullptr);
        Ref<TQMTestDataStore> store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() ||
            !store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path())), nullptr))
            fail("cannot make the database");
        TQMEditingContext* context = store->editingContext();
        context->setUndoManager(nullptr);
        // 10,000 actions give 200 projects, 20 folders and 50 contexts; 1,000 give 20, 2 and 5.
        // Folders and contexts are kept at one or more because they serve as divisors below. So
        // does the project count, which has no such floor: a size must be at least 50.
        int projects = actions / 50, folders = std::max(1, actions / 500), contexts = std::max(1, actions / 200);
        Ref<NSNumber> yes = NSNumber::numberWithBool(true), no = NSNumber::numberWithBool(false);
        NSTimeInterval now = NSDate::date()->timeIntervalSinceReferenceDate();
        std::vector<VYVObject*> folderObjects, contextObjects, roots;
        for (int index = 0; index < folders; ++index)
            folderObjects.push_back(insert(context, TQMFolderEntityName, key("f", index), {{TQMNameKey, NS("folder")}}));
        // Contexts 9, 19, 29 and so on do not allow a next action. That is 5 of the 50 contexts at
        // 10,000 actions and none of the 5 at 1,000.
        for (int index = 0; index < contexts; ++index)
            contextObjects.push_back(insert(context, TQMContextEntityName, key("c", index),
                                            {{TQMNameKey, NS("context")},
                                             {TQMAllowsNextActionKey, index % 10 == 9 ? no : yes}}));
        NSString* const statuses[] = {TQMStatusActive, TQMStatusActive, TQMStatusActive, TQMStatusInactive};
        // Odd projects are sequential, and every fourth one (3, 7, 11...) is inactive. Project p2
        // is therefore active and not sequential at both sizes.
        for (int index = 0; index < projects; ++index) {
            VYVObject* root = insert(context, TQMTaskEntityName, key("p", index),
                                     {{TQMNameKey, NS("project")}, {TQMSequentialKey, index % 2 ? yes : no},
                                      {TQMCompleteWhenChildrenCompleteKey, no}});
            // The project info takes the same key as its root task. They are different entities,
            // and TQMTaskKey ties the two together.
            insert(context, TQMProjectInfoEntityName, key("p", index),
                   {{TQMStatusKey, statuses[index % 4]}, {TQMFolderEffectiveActiveKey, yes}, {TQMTaskKey, root},
                    {TQMFolderKey, folderObjects[index % folders]}});
            roots.push_back(root);
        }
        // Actions are dealt out to the projects in turn, so t2 falls to p2 at either size, which
        // the UPDATE and SELECT of the baseline depend on. Every seventh action is due, between
        // two days before now and two days after: t0 gets 0 % 5 - 2 = -2 days and t7 gets 7 % 5 -
        // 2 = 0. Every twentieth is flagged.
        for (int index = 0; index < actions; ++index)
            insert(context, TQMTaskEntityName, key("t", index),
                   {{TQMNameKey, NS("action")}, {TQMSequentialKey, no}, {TQMCompleteWhenChildrenCompleteKey, no},
                    {TQMRankKey, NSNumber::numberWithInt(index)}, {TQMParentKey, roots[index % projects]},
                    {TQMContextKey, contextObjects[index % contexts]},
                    {TQMDateDueKey, index % 7 ? nullptr : NSDate::dateWithTimeIntervalSinceReferenceDate(now + (index % 5 - 2) * 86400.0)},
                    {TQMFlaggedKey, index % 20 ? no : yes}});
        if (!context->saveWithDate_error(NSDate::date(), nullptr))
            fail("cannot save the database");
    }

    vorn_test::TemporaryFolder _folder{"tqm-availability-bench"};
};

// The statement is prepared on the open store's own connection, so the caller has to finalize it
// while the library is still open.
sqlite3_stmt* prepare(vorn_bench::OpenModelStore& library, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(library.store->database()->_sqlite(), sql, -1, &statement, nullptr) != SQLITE_OK)
        fail(sql);
    return statement;
}

// Resetting first lets one prepared statement run again in each iteration. Every column value is
// taken and handed to DoNotOptimize, so that the read cannot be dropped as unused.
void stepAll(sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            benchmark::DoNotOptimize(sqlite3_column_value(statement, column));
}

void BM_SummaryPass(benchmark::State& state) {
    vorn_bench::OpenModelStore library(Library::ofSize(static_cast<int>(state.range(0))).path());
    for (auto _ : state) {
        // Objects that are not TQMObject give a null cast and are passed over, as are the tasks.
        // The marking is repeated in each iteration, so that every pass has the same objects to
        // update, and it is timed with the pass.
        for (const id& object : library.registered)
            if (auto* model = cast<TQMObject>(object.get()); model && !cast<TQMTask>(model))
                model->needsSummaryUpdate(NS("benchmark"));
        library.context->updateSummaries();
    }
}

void BM_SelectAllTasks(benchmark::State& state) {
    vorn_bench::OpenModelStore library(Library::ofSize(static_cast<int>(state.range(0))).path());
    // Prepared once, outside the loop, so that the figure holds stepping and not the compiling of
    // SQL.
    sqlite3_stmt* select = prepare(library, "SELECT * FROM Task");
    for (auto _ : state)
        stepAll(select);
    sqlite3_finalize(select);
}

// Alternates between completing and reopening the same action, so each save has a real change to
// write. The fetch of t2 and the making of the date stay outside the timed loop.
void BM_CompleteOneAndSave(benchmark::State& state) {
    vorn_bench::OpenModelStore library(Library::ofSize(static_cast<int>(state.range(0))).path());
    Ref<TQMTask> action = cast<TQMTask>(library.object(TQMTaskEntityName, NS("t2")));
    Ref<NSDate> date = NSDate::date();
    bool completed = false;
    for (auto _ : state) {
        completed = !completed;
        action->setDateCompleted(completed ? date.get() : nullptr);
        if (!library.context->saveWithDate_error(date, nullptr))
            fail("cannot save");
    }
}

void BM_UpdateAndSelectProject(benchmark::State& state) {
    vorn_bench::OpenModelStore library(Library::ofSize(static_cast<int>(state.range(0))).path());
    sqlite3_stmt* update = prepare(library, "UPDATE Task SET dateCompleted = ? WHERE persistentIdentifier = 't2'");
    // Reads the 50 actions of p2, the project that t2 belongs to.
    sqlite3_stmt* select = prepare(library, "SELECT * FROM Task WHERE parent = 'p2'");
    bool completed = false;
    for (auto _ : state) {
        completed = !completed;
        // A statement that has been stepped must be reset before it accepts new bindings. A reset
        // keeps the old binding, so reopening has to bind null explicitly.
        sqlite3_reset(update);
        if (completed)
            sqlite3_bind_double(update, 1, 1000.0);
        else
            sqlite3_bind_null(update, 1);
        if (sqlite3_step(update) != SQLITE_DONE)
            fail("cannot update");
        stepAll(select);
    }
    sqlite3_finalize(update);
    sqlite3_finalize(select);
}

}  // namespace

// The names and arguments here must stay in step with the rows in main, which refer to them as
// "SummaryPass/10000" and the like.
BENCHMARK(BM_SummaryPass)->Name("SummaryPass")->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_SelectAllTasks)->Name("SelectAllTasks")->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CompleteOneAndSave)->Name("CompleteOneAndSave")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_UpdateAndSelectProject)->Name("UpdateAndSelectProject")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv) {
    // The last row sets the same benchmark at 10,000 actions against itself at 1,000, so it shows
    // growth with the library and not a cost against SQLite.
    return vorn_bench::runWithRatios(argc, argv, {
        {"full summary pass after loading, 10,000 actions", "SummaryPass/10000", "SelectAllTasks/10000",
         "SELECT of all task rows", 5.0},
        {"complete one action and save, 10,000 actions", "CompleteOneAndSave/10000", "UpdateAndSelectProject/10000",
         "UPDATE and SELECT of its project", 1000.0},
        {"complete one action and save, 1,000 actions", "CompleteOneAndSave/1000", "UpdateAndSelectProject/1000",
         "UPDATE and SELECT of its project", 1000.0},
        {"complete one action and save, growth with the library", "CompleteOneAndSave/10000",
         "CompleteOneAndSave/1000", "the same at 1,000 actions", 1.5},
    });
}
