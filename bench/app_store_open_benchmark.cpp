// The application's database paths beside the store calls they stand on, over a library of
// 10,000 actions in 100 projects.
//
// StoreOpen: the delegate opening the local package to a ready store: its worker taking the
// database, attaching with the existing cache and making the post-connection updates (the fetch
// of orphaned actions, and the three elapsed-date controllers, each fetching the actions it
// watches), then the completion on the main thread handing the store, its context and undo
// manager over. Beside the same work by the most direct means: on a worker thread that the
// opening thread joins, attaching the same package with its cache and running the same four
// SELECTs on the store's connection by SQLite directly. The bare attach, on the opening thread,
// stays beside it as a second baseline: the whole open's cost over attaching. Its counters carry
// the same openings on to the screens: the rest of the completion brings the lists back (the
// inbox and the sidebar's outline over the 10,000 actions) and the window is drawn.
//
// CompletionSave: an action completed in an undo group, saved by the delegate as the group closes,
// beside the same change saved with the store's bare saveTransaction.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/LibraryApplication.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSUndoManager.h"

namespace {

// Runs the statement with its numbers bound in order, reading every column of every row as a
// fetch does; false on a failure.
bool selectRows(sqlite3* database, const char* sql, std::initializer_list<double> bindings) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    int slot = 1;
    for (double value : bindings)
        sqlite3_bind_double(statement, slot++, value);
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW)
        for (int column = 0, count = sqlite3_column_count(statement); column < count; ++column)
            benchmark::DoNotOptimize(sqlite3_column_value(statement, column));
    sqlite3_finalize(statement);
    return result == SQLITE_DONE;
}

// The open's four fetches: the actions with no parent, no project and not in the inbox, then
// those whose start date, due-soon date and due date come within the controllers' windows
// (two hours from now; the due-soon window two days further) while their flag has not flipped.
bool runTheOpensFetches(sqlite3* database) {
    const double now = NSDate::date()->timeIntervalSinceReferenceDate(), window = 7200, dueSoon = 2 * 86400;
    return selectRows(database, "SELECT * FROM Task WHERE parent IS NULL AND projectInfo IS NULL AND inInbox = ?",
                      {0}) &&
           selectRows(database, "SELECT * FROM Task WHERE blockedByFutureStartDate = ? AND effectiveDateToStart < ?",
                      {1, now + window}) &&
           selectRows(database, "SELECT * FROM Task WHERE isDueSoon = ? AND effectiveDateDue < ?",
                      {0, now + dueSoon + window}) &&
           selectRows(database, "SELECT * FROM Task WHERE isOverdue = ? AND effectiveDateDue < ?", {0, now + window});
}

// Opens the local package again and again beside the same work done directly and the bare
// attach: the iteration's time is the opening to the ready store; the counters tell the same
// openings on to the drawn lists.
void StoreOpen(benchmark::State& state) {
    vorn_bench::LibraryApplication launched("store-open-bench");
    if (launched.projects.empty())
        return state.SkipWithError("the library could not be saved");
    AppController* controller = launched.controller.get();
    launched.projects.clear();
    controller->_closeDataStore();
    Ref<NSString> path = AppController::localDataStorePath();
    Ref<NSURL> url = NSURL::fileURLWithPath_isDirectory(path, true);
    Ref<NSRunLoop> mainLoop = NSRunLoop::currentRunLoop();
    Ref<NSArray> trackingMode = NSArray::arrayWithObject(UITrackingRunLoopMode);
    // Every run of each side, the untimed first runs included, in the order they ran.
    std::vector<double> toDrawnList, attaches;

    auto ours = [&] {
        // The completion turns the loop in the tracking mode, which the host's passes never run,
        // right after it has handed the store over: a block waiting there marks the moment (and
        // leaves it unmarked if something else turned that mode before the store was there).
        std::chrono::steady_clock::time_point handedOver{};
        mainLoop->performInModes_block(trackingMode.get(), [&] {
            if (controller->dataStore())
                handedOver = std::chrono::steady_clock::now();
        });
        const auto start = std::chrono::steady_clock::now();
        controller->_backgroundCreateDataStoreFromPath(path);
        launched.waitUntilReady();
        benchmark::DoNotOptimize(launched.host.renderWindow());
        toDrawnList.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        double seconds = std::chrono::duration<double>(handedOver - start).count();
        if (!launched.ready() || handedOver < start)
            return state.SkipWithError("the database did not open"), seconds;
        if (controller->dataStore()->recached())
            state.SkipWithError("the delegate rebuilt the cache");
        controller->_closeDataStore();
        launched.host.advance(1);
        return seconds;
    };
    auto attach = [&](XMLDataStore* store) {
        Ref<NSError> error;
        return store->initWithOwner_liveFetchClass(controller, nullptr) &&
               store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
                   url, true, nullptr, nullptr, &error);
    };
    auto closeAttached = [&](XMLDataStore* store) {
        if (store->recached())
            state.SkipWithError("the attach rebuilt the cache");
        store->documentClosed();
    };
    auto baseline = [&] {
        Ref<XMLDataStore> store = make<XMLDataStore>();
        bool done = false;
        double seconds = vorn_bench::wallSecondsOf([&] {
            std::thread worker([&] { done = attach(store.get()) && runTheOpensFetches(store->database()->_sqlite()); });
            worker.join();
        });
        if (!done)
            state.SkipWithError("the package could not be attached and fetched from");
        closeAttached(store.get());
        return seconds;
    };
    auto bareAttach = [&] {
        Ref<XMLDataStore> store = make<XMLDataStore>();
        double seconds = vorn_bench::wallSecondsOf([&] {
            if (!attach(store.get()))
                state.SkipWithError("the package could not be attached");
        });
        closeAttached(store.get());
        attaches.push_back(seconds);
        return seconds;
    };
    vorn_bench::compareInterleaved(state, ours, baseline, {{"ours / bare attach", bareAttach}});
    std::vector<double> drawnRatios;
    for (size_t i = 1; i < std::min(toDrawnList.size(), attaches.size()); ++i)
        drawnRatios.push_back(toDrawnList[i] / attaches[i]);
    state.counters["to drawn list ms"] =
        vorn_bench::medianOf(std::vector<double>(toDrawnList.begin() + std::min<size_t>(1, toDrawnList.size()),
                                                 toDrawnList.end())) *
        1e3;
    state.counters["drawn list / bare attach"] = vorn_bench::medianOf(drawnRatios);
}

BENCHMARK(StoreOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void CompletionSave(benchmark::State& state) {
    vorn_bench::LibraryApplication launched("completion-save-bench");
    if (launched.projects.empty())
        return state.SkipWithError("the library could not be saved");
    NSUndoManager* undo = AppController::sharedUndoManager();
    Ref<TQMTask> oursAction = cast<TQMTask>(launched.projects[0]->childrenArray()->objectAtIndex(0));
    Ref<TQMTask> baselineAction = cast<TQMTask>(launched.projects[1]->childrenArray()->objectAtIndex(0));
    // The change made as an event makes it: its first undo step opens the event's group, which
    // closes (and saves) as the loop's pass ends.
    int passes = 0;
    auto ours = [&] {
        int taken = 0;
        double seconds = vorn_bench::wallSecondsOf([&] {
            // Each run completes its action, or takes the completion back, as the check box does.
            launched.toggleCompletion(oursAction);
            undo->setActionName(NS("Completion"));
            taken = launched.runPassesUntilSaved();
        });
        passes = std::max(passes, taken);
        if (taken == 0)
            state.SkipWithError("the event's group closed without a save");
        // The lists reload on the next pass of the loop, after the save.
        launched.host.advance(0);
        return seconds;
    };
    auto baseline = [&] {
        double seconds = launched.toggleCompletionAndSaveDirectly(baselineAction);
        if (seconds < 0)
            state.SkipWithError("the bare save failed");
        return seconds;
    };
    launched.host.advance(1);
    vorn_bench::compareInterleaved(state, ours, baseline);
    state.counters["passes"] = passes;
}

BENCHMARK(CompletionSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"opening a 10,000-action package to a ready store", "StoreOpen", "",
         "attaching it and running the open's four fetches by SQLite directly, on a joined worker", 1.2},
        {"opening a 10,000-action package to a ready store, beside the bare attach", "StoreOpen", "",
         "attaching the package with its cache directly", 3, "ours / bare attach"},
        {"one completion saved as its undo group closes", "CompletionSave", "",
         "the same change saved with the bare saveTransaction", 1.3},
    });
}
