// Creates a document store over 2,000 documents (200 packages, 50 group folders of ten, the rest
// in the documents folder and ten plain subfolders) and waits for its first merge, beside an nftw
// walk that stats every entry into a hash map of path to date. Then a rescan that finds nothing
// new, beside the same walk. Both sides read the same tree in the same run, their repetitions
// interleaved. Timed in the process's CPU time: the store walks on its serial queue and merges on
// the main thread, and wall time on a shared machine would measure the load more than the work.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentTypesBundle.h"
#include "file-store/DocumentStore/TestSupport/EveryFileDelegate.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

template <class Work>
double processCPUSecondsOf(Work&& work) {
    auto now = [] {
        timespec time;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
    };
    double start = now();
    work();
    return now() - start;
}

void writeDocument(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "document";
}

const std::string& documentsFolder() {
    static const std::string* path = [] {
        auto* folder = new vorn_test::TemporaryFolder("document-store-bench");
        std::string documents = folder->path("Documents");
        int made = 0;
        for (int group = 0; group < 50; ++group)
            for (int i = 0; i < 10; ++i, ++made)
                writeDocument(documents + "/Group " + std::to_string(group) + ".folder/Doc " + std::to_string(i) + ".vdoc");
        for (int package = 0; package < 200; ++package, ++made) {
            std::string root = documents + "/Package " + std::to_string(package) + ".vpkg";
            writeDocument(root + "/contents.xml");
            writeDocument(root + "/preview.jpg");
        }
        for (int i = 0; made < 2000; ++i, ++made)
            writeDocument(documents + (i % 2 ? "/Folder " + std::to_string(i % 10) : std::string()) + "/Note " +
                          std::to_string(i) + ".vdoc");
        return new std::string(documents);
    }();
    return *path;
}

std::unordered_map<std::string, timespec>* walkedDates;

int rememberDate(const char* path, const struct stat* status, int, FTW*) {
    walkedDates->emplace(path, status->st_mtim);
    return 0;
}

// nftw stats every entry (fstatat, not following links) before it calls back.
void baselineWalk(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(processCPUSecondsOf([] {
            std::unordered_map<std::string, timespec> dates;
            walkedDates = &dates;
            nftw(documentsFolder().c_str(), rememberDate, 64, FTW_PHYS);
            benchmark::DoNotOptimize(dates.size());
        }));
}

Ref<NSURL> documentsURL() { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentsFolder()).get()); }

Ref<TQSDocumentStore> storeAfterFirstMerge(TQSDocumentStoreDelegate* delegate) {
    bool merged = false;
    Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        documentsURL().get(), nullptr, delegate, [&] { merged = true; });
    vorn_test::spinRunLoopUntil([&] { return merged; }, 60);
    return store;
}

void documentStoreScan(benchmark::State& state) {
    document_store_test::EveryFileDelegate delegate;
    for (auto _ : state) {
        Ref<TQSDocumentStore> store;
        state.SetIterationTime(processCPUSecondsOf([&] { store = storeAfterFirstMerge(&delegate); }));
        if (store->fileItems()->count() != 2000)
            state.SkipWithError("the store did not find every document");
    }
}

void documentStoreRescan(benchmark::State& state) {
    document_store_test::EveryFileDelegate delegate;
    Ref<TQSDocumentStore> store = storeAfterFirstMerge(&delegate);
    for (auto _ : state)
        state.SetIterationTime(processCPUSecondsOf([&] {
            bool rescanned = false;
            store->scanItemsWithCompletionHandler([&] { rescanned = true; });
            vorn_test::spinRunLoopUntil([&] { return rescanned; }, 60);
        }));
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    document_store_test::useDocumentTypes();
    documentsFolder();
    vorn_bench::initializeInterleaved(argc, argv);
    const auto timed = vorn_bench::manuallyTimed(3, 11);
    timed(benchmark::RegisterBenchmark("DocumentStoreScan/Vornix", documentStoreScan));
    timed(benchmark::RegisterBenchmark("DocumentStoreScan/Baseline", baselineWalk));
    timed(benchmark::RegisterBenchmark("DocumentStoreRescan/Vornix", documentStoreRescan));
    timed(benchmark::RegisterBenchmark("DocumentStoreRescan/Baseline", baselineWalk));
    vorn_bench::RatioReporter reporter(
        {{"a new store over 2,000 documents, to its first merge", "DocumentStoreScan/Vornix", "DocumentStoreScan/Baseline",
          "an nftw walk with fstatat into a hash map", 3},
         {"a rescan that finds nothing new", "DocumentStoreRescan/Vornix", "DocumentStoreRescan/Baseline", "the same walk", 1.5}});
    return vorn_bench::runRegistered(reporter);
}
