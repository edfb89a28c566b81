// Documents and the simulated cloud at the sizes the document picker meets.
//
// DocumentSave: a 10 MB document saved over its file while two other presenters watch the file
// (each lets the writer in and hears that the file changed), beside writing the same bytes to a
// temporary file, syncing it and renaming it over the file directly.
//
// QueryUpdate: a metadata query over a container of 10,000 files hears one file change and
// updates its results, beside walking the whole container again and reading every file's
// attributes, which a query without the change notices would have to do.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSMetadataQuery.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIDocument.h"

namespace {

namespace fs = std::filesystem;

// Holds its contents as one ready NSData, so a save spends no time turning a model into bytes and
// the comparison stays with the writing itself.
class BytesDocument : public UIDocument {
public:
    using UIDocument::UIDocument;
    Ref<NSObject> contentsForType_error(NSString*, Ref<NSError>*) override { return bytes; }
    bool loadFromContents_ofType_error(NSObject* contents, NSString*, Ref<NSError>*) override {
        bytes = cast<NSData>(contents);
        return true;
    }
    // Handed out as it is by contentsForType_error, so it has to be set before the first save.
    Ref<NSData> bytes;
};

// A presenter that takes part in every access without holding anything up; what it counts shows
// that the saves were coordinated with it.
class WatchingPresenter : public NSFilePresenter {
public:
    // One operation at a time, so the messages delivered on this queue run one after another.
    explicit WatchingPresenter(NSURL* url) : _url(url) { _queue->setMaxConcurrentOperationCount(1); }
    Ref<NSURL> presentedItemURL() override { return _url; }
    NSOperationQueue* presentedItemOperationQueue() override { return _queue.get(); }
    // Lets the writer in at once. The block passed to it counts only when it is called back, so
    // reacquired shows that an access was given back and not merely asked for.
    void relinquishPresentedItemToWriter(Relinquished writer) override {
        writer([this] { ++reacquired; });
    }
    void presentedItemDidChange() override { ++changes; }
    // Blocks until the queue is empty. Call it before reading the counts, or messages still queued
    // are missed.
    void drain() { _queue->waitUntilAllOperationsAreFinished(); }
    // Atomic because the callbacks may add to the counts on a queue thread while the benchmark's
    // thread reads them.
    std::atomic<int> reacquired = 0;
    std::atomic<int> changes = 0;

private:
    Ref<NSURL> _url;
    Ref<NSOperationQueue> _queue = make<NSOperationQueue>();
};

// Fills 10,485,760 bytes from a linear congruential generator with a fixed seed, so each run saves
// the same data. The 32-bit state wraps on overflow by design.
Ref<NSData> tenMegabytes() {
    std::vector<uint8_t> bytes(10 * 1024 * 1024);
    uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245 + 12345;
        // Takes bits 16 to 23, as the low bits of such a generator repeat after short periods. The
        // first state is 3554416254, which gives the byte 220.
        byte = static_cast<uint8_t>(state >> 16);
    }
    return NSData::dataWithBytes_length(bytes.data(), NSUInteger(bytes.size()));
}

// The direct way to replace a file. The temporary file lies beside the target, because rename
// replaces a name in one step only within one file system.
void writeSyncAndRename(const std::string& target, NSData* data) {
    std::string temporary = target + ".baseline";
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t written = 0;
    // write may take fewer bytes than it was offered, so each pass goes on from what has been
    // written so far. A failed open skips the loop.
    while (descriptor >= 0 && written < data->length()) {
        ssize_t count = write(descriptor, data->bytes() + written, data->length() - written);
        if (count <= 0)
            break;
        written += size_t(count);
    }
    if (descriptor >= 0) {
        // Synced before the rename, so the bytes are pushed to storage before the target's name
        // refers to them.
        fsync(descriptor);
        close(descriptor);
    }
    rename(temporary.c_str(), target.c_str());
}

void DocumentSave(benchmark::State& state) {
    vorn_test::TemporaryFolder folder("document-save");
    Ref<NSURL> url = folder.url("Large.data");
    Ref<NSData> bytes = tenMegabytes();
    auto document = make<BytesDocument>(url.get());
    document->bytes = bytes;
    WatchingPresenter first(url.get());
    WatchingPresenter second(url.get());
    NSFileCoordinator::addFilePresenter(&first);
    NSFileCoordinator::addFilePresenter(&second);
    // A file of its own, so the direct renames do not touch the one the presenters watch.
    std::string baselineTarget = folder.path("Baseline.data");
    vorn_bench::compareInterleaved(
        state,
        [&] {
            bool done = false;
            // The save reports its end through the handler, so the run loop has to turn until done
            // is set. A failed save sets it too and ends the wait at once.
            document->saveToURL_forSaveOperation_completionHandler(url.get(), UIDocumentSaveForOverwriting,
                                                                   [&](bool saved) {
                                                                       if (!saved)
                                                                           state.SkipWithError("the save failed");
                                                                       done = true;
                                                                   });
            vorn_test::spinRunLoopUntil([&] { return done; }, 60);
        },
        [&] { writeSyncAndRename(baselineTarget, bytes.get()); });
    for (WatchingPresenter* presenter : {&first, &second}) {
        // Drained first, so that the messages of the last save are in the counts.
        presenter->drain();
        if (presenter->reacquired == 0 || presenter->changes == 0)
            state.SkipWithError("a presenter heard nothing of the saves");
    }
    // The presenters are locals registered by address and must be taken off before they go out of
    // scope.
    NSFileCoordinator::removeFilePresenter(&first);
    NSFileCoordinator::removeFilePresenter(&second);
}

void QueryUpdate(benchmark::State& state) {
    vorn_test::TemporaryFolder folder("query-update");
    // Set before the container's URL is asked for, and unset at the end so that later code in the
    // process does not inherit a path in this folder.
    setenv("VORNIX_HOME", folder.path("home").c_str(), 1);
    Ref<NSURL> container = NSFileManager::defaultManager()->URLForUbiquityContainerIdentifier(nullptr);
    std::string documents = std::string(container->path()->UTF8String()) + "/Documents";
    // 100 folders of 100 files make the 10,000 that the result count is checked against below.
    for (int f = 0; f < 100; ++f) {
        std::string sub = documents + "/Folder " + std::to_string(f);
        fs::create_directories(sub);
        for (int i = 0; i < 100; ++i)
            std::ofstream(sub + "/Document " + std::to_string(i) + ".txt") << "contents " << i;
    }
    auto query = make<NSMetadataQuery>();
    query->setSearchScopes(NSArray::arrayWithObject(NSMetadataQueryUbiquitousDocumentsScope).get());
    int updates = 0;
    // Serves only as the identity under which the block is registered and later removed.
    auto observer = make<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer.get(), [&](NSNotification*) { ++updates; }, NSMetadataQueryDidUpdateNotification, query.get());
    query->startQuery();
    // The first gathering is waited out here, so it falls outside the comparison and the result
    // count is complete when checked.
    vorn_test::spinRunLoopUntil([&] { return !query->isGathering(); }, 60);
    if (query->resultCount() != 10000)
        state.SkipWithError("the query did not find the 10,000 files");
    int round = 0;
    std::string changed = documents + "/Folder 50/Document 50.txt";
    vorn_bench::compareInterleaved(
        state,
        [&] {
            // Read before the write, so that the wait ends only on an update that arrives after
            // it. The round number makes the text differ each time: "changed 1", then "changed 2".
            int before = updates;
            std::ofstream(changed) << "changed " << ++round;
            vorn_test::spinRunLoopUntil([&] { return updates > before; }, 60);
        },
        [&] {
            size_t found = 0;
            for (const auto& entry : fs::recursive_directory_iterator(documents)) {
                // Making an item for each regular file is what brings in the reading of
                // attributes; the directories are passed over.
                if (entry.is_regular_file() && NSMetadataItem::itemAtPath(entry.path().string()))
                    ++found;
            }
            benchmark::DoNotOptimize(found);
        });
    query->stopQuery();
    // The block refers to the local counter, so it is removed before the function returns.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
    unsetenv("VORNIX_HOME");
}

// With manual time the reported figure is what the body hands to the state, so a round can run
// both sides without their times being added together.
BENCHMARK(DocumentSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(QueryUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // The second string of a row repeats a name registered above. The third is empty because the
    // other side runs inside the same benchmark and not as one of its own.
    return vorn_bench::runWithRatios(argc, argv, {
        {"a 10 MB document saved with two presenters of its file", "DocumentSave", "",
         "the same bytes written to a temporary file, synced and renamed", 1.3},
        {"a query's update after one change among 10,000 cloud files", "QueryUpdate", "",
         "the whole container walked again with every file's attributes", 0.1},
    });
}
