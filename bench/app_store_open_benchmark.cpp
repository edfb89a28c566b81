// The application's database paths beside the store calls they stand on, over a library of
// 10,000 actions in 100 projects.
//
// StoreOpen: the delegate opening the local package to a ready store: its worker taking the
// database, attaching with the existing cache and making the post-connection updates, then the
// completion on the main thread handing the store, its context and undo manager over. Beside
// attaching the same package with its cache directly. Its counters carry the same openings on
// to the screens: the rest of the completion brings the lists back (the inbox and the sidebar's
// outline over the 10,000 actions) and the window is drawn.
//
// CompletionSave: an action completed in an undo group, saved by the delegate as the group closes,
// beside the same change saved with the store's bare saveTransaction.
#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/LibraryApplication.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSUndoManager.h"

namespace {

// Opens the local package again and again beside the bare attach: the iteration's time is the
// opening to the ready store; the counters tell the same openings on to the drawn lists.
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
    auto baseline = [&] {
        Ref<XMLDataStore> store = make<XMLDataStore>();
        Ref<NSError> error;
        double seconds = vorn_bench::wallSecondsOf([&] {
            if (!store->initWithOwner_liveFetchClass(controller, nullptr) ||
                !store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
                    url, true, nullptr, nullptr, &error))
                state.SkipWithError("the package could not be attached");
        });
        if (store->recached())
            state.SkipWithError("the attach rebuilt the cache");
        store->documentClosed();
        attaches.push_back(seconds);
        return seconds;
    };
    vorn_bench::compareInterleaved(state, ours, baseline);
    std::vector<double> drawnRatios;
    for (size_t i = 1; i < std::min(toDrawnList.size(), attaches.size()); ++i)
        drawnRatios.push_back(toDrawnList[i] / attaches[i]);
    state.counters["to drawn list ms"] =
        vorn_bench::medianOf(std::vector<double>(toDrawnList.begin() + std::min<size_t>(1, toDrawnList.size()),
                                                 toDrawnList.end())) *
        1e3;
    state.counters["drawn list / baseline"] = vorn_bench::medianOf(drawnRatios);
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
         "attaching the package with its cache directly", 1.2},
        {"one completion saved as its undo group closes", "CompletionSave", "",
         "the same change saved with the bare saveTransaction", 1.3},
    });
}
