// The Settings screen's database row on a database of 10,000 actions: its counts of projects and
// actions through the object database and of transaction files through the transaction graph
// (/Vornix), beside the same two COUNT queries run with SQLite directly on the cache and a
// listing of the package's zip files (/Baseline).
#include <sqlite3.h>

#include <filesystem>
#include <thread>

#include "app/Classes/AppController.h"
#include "app/Settings/VornSettingsController.h"
#include "bench/RatioReporter.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIKit.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

constexpr int ActionCount = 10000;

// The application with its local database open and filled, made once for both benchmarks.
struct FilledDatabase {
    // The home folder is put in the environment before createLocalDataStore runs, so the database
    // is made in the temporary folder. The first settle lets the store open before its editing
    // context is used; the second lets the 10,000 new actions be saved before anything reads the
    // cache file.
    FilledDatabase() {
        setenv("VORNIX_HOME", home.root().c_str(), 1);
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")).get());
        TQMUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(controller.get());
        controller->setWindow(window.get());
        controller->_createViewsIfNeeded();
        controller->createLocalDataStore();
        settle();
        TQMEditingContext* context = controller->editingContext();
        for (int index = 0; index < ActionCount; ++index)
            TQMTask::createInboxInEditingContext(context)->setName(NS("Action"));
        settle();
        cache = controller->dataStore()->database()->connectedURL()->path()->UTF8String();
        package = AppController::localDataStorePath()->UTF8String();
    }
    // Runs the main loop until the workers have opened or saved the database.
    void settle() {
        // The loop's body comes before its test, so the run loop turns at least once even when no
        // worker is running yet. Each turn waits at most 0.01 seconds for an event.
        do {
            NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode,
                                                            NSDate::dateWithTimeIntervalSinceNow(0.01));
            std::this_thread::yield();
        } while (controller->hasRunningWorkers());
        // A date in the past makes this pass handle what is already waiting and return at once,
        // which picks up work left for the main loop as the last worker finished.
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    }

    vorn_test::TemporaryFolder home{"settings-statistics-bench"};
    Ref<UIApplication> application = make<UIApplication>();
    Ref<UIWindow> window = make<UIWindow>(CGRectMake(0, 0, 768, 1024));
    Ref<AppController> controller = make<AppController>();
    std::string cache;
    std::string package;
};

// The object is never deleted, so both benchmarks and all their repetitions share one filled
// database instead of making 10,000 actions each time.
FilledDatabase& filledDatabase() {
    static FilledDatabase* database = new FilledDatabase;
    return *database;
}

// COUNT(*) yields one row even for an empty table, so 0 means no matches and -1 means the query
// failed. If preparing fails, the statement stays null: stepping it reports an error and
// finalizing it does nothing.
int64_t countRows(sqlite3* database, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    const int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

void DatabaseStatistics(benchmark::State& state, bool ours) {
    FilledDatabase& filled = filledDatabase();
    // A database with too few actions would make both sides look fast, so the benchmark stops
    // before it opens its own connection.
    if (VornSettingsController::actionCount() < NSUInteger(ActionCount)) {
        state.SkipWithError("the database did not fill");
        return;
    }
    Ref<VornSettingsController> settings = make<VornSettingsController>();
    // Opened once, as the application's own connection is.
    sqlite3* database = nullptr;
    sqlite3_open_v2(filled.cache.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        if (ours) {
            // Discards the figures from the last iteration, so that each one pays for counting
            // again instead of reading a kept result.
            settings->_invalidateDatabaseStatistics();
            benchmark::DoNotOptimize(settings->_databaseStatistics().actionCount);
            continue;
        }
        // A task row with project info counts as a project. The next query counts rows that have
        // neither project info nor children, so an action holding two others adds two to the
        // count, not three.
        benchmark::DoNotOptimize(countRows(database, "SELECT COUNT(*) FROM Task WHERE projectInfo IS NOT NULL"));
        benchmark::DoNotOptimize(
            countRows(database, "SELECT COUNT(*) FROM Task WHERE projectInfo IS NULL AND childrenCount = 0"));
        // Looks at the package's top level only, and each comparison adds 0 or 1. The extension is
        // what follows the last dot, so "a.zip" counts and "a.zip.tmp" doesn't.
        int zips = 0;
        for (const auto& entry : std::filesystem::directory_iterator(filled.package))
            zips += entry.path().extension() == ".zip";
        benchmark::DoNotOptimize(zips);
    }
    sqlite3_close(database);
}

// The second argument becomes the part of the name after the slash, giving
// DatabaseStatistics/Vornix and DatabaseStatistics/Baseline, the names that main's row refers to.
BENCHMARK_CAPTURE(DatabaseStatistics, Vornix, true)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(DatabaseStatistics, Baseline, false)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"the database row's statistics, 10,000 actions", "DatabaseStatistics/Vornix",
         "DatabaseStatistics/Baseline", "two COUNT queries on the cache and a listing of the package", 1.5},
    });
}
