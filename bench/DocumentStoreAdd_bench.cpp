// Adds 100 package documents (ten files, 1 MB a document) to a document store with the
// unique-name option, all under one base name, and migrates 100 such documents from one local
// scope into another by copying. Each beside a plain loop that copies the same bytes with
// copy_file_range, flushes every file and folder and renames each document into place. Both sides
// write into an emptied folder each time, their repetitions interleaved. Timed in wall time: the
// flushes wait for the disk, which CPU time would not see.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentTypesBundle.h"
#include "file-store/DocumentStore/TestSupport/EveryFileDelegate.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// At ten files of 100 * 1024 bytes, a document holds 1,024,000 bytes and one pass over all of them
// copies 102,400,000. Both store benchmarks also hold their result against this count.
constexpr int documentCount = 100;
constexpr int filesPerDocument = 10;
constexpr size_t bytesPerFile = 100 * 1024;

// Built on the first call and never deleted, so its destructor does not run at exit. Sources and
// destinations all lie under this one folder.
vorn_test::TemporaryFolder& benchFolder() {
    static auto* folder = new vorn_test::TemporaryFolder("document-store-add-bench");
    return *folder;
}

// The documents to add: "Sources/Package <n>.vpkg", each of ten files of varied bytes.
const std::vector<std::string>& sourcePackages() {
    // The initializer of a static runs once, so later calls return the same list and write
    // nothing. main makes the first call, which keeps this writing out of the timed work.
    static const auto* packages = [] {
        auto* paths = new std::vector<std::string>;
        std::string bytes(bytesPerFile, '\0');
        for (int document = 0; document < documentCount; ++document) {
            std::string package = benchFolder().path("Sources/Package " + std::to_string(document) + ".vpkg");
            std::filesystem::create_directories(package);
            for (int file = 0; file < filesPerDocument; ++file) {
                // The buffer is overwritten whole for each file. Document 1, file 2 starts with
                // the bytes 9, 40, 71: 0 * 31 + 7 + 2, then 31 more each time, modulo 256.
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = char((i * 31 + size_t(document) * 7 + size_t(file)) & 0xff);
                std::ofstream(package + "/part " + std::to_string(file) + ".bin", std::ios::binary) << bytes;
            }
            paths->push_back(package);
        }
        return paths;
    }();
    return *packages;
}

// Callers run this before their timed part, so deleting the last repetition's copies costs nothing
// in the result. A folder that does not exist yet is fine: remove_all then removes nothing.
std::string emptiedFolder(const std::string& name) {
    std::string path = benchFolder().path(name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// A read-only descriptor is enough for fsync on Linux, and a folder cannot be opened for writing.
// On a folder the flush covers its entries: the new files in a staged package, or the rename in
// the destination.
void syncPath(const std::string& path) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    fsync(descriptor);
    close(descriptor);
}

// The plain loop: each document copied into a hidden folder beside its place, every file
// flushed, the folder flushed, renamed into place and the destination flushed.
void copyPackagesByLoop(const std::vector<std::string>& packages, const std::string& destination) {
    int index = 0;
    for (const std::string& package : packages) {
        // Staged inside the destination itself, so the later rename stays within one file system
        // and moves no bytes.
        std::string staged = destination + "/.staged-" + std::to_string(index);
        mkdir(staged.c_str(), 0755);
        // Not recursive, which suits these packages: they hold plain files and no subfolders.
        for (const auto& entry : std::filesystem::directory_iterator(package)) {
            int in = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            int out = open((staged + "/" + entry.path().filename().string()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // With null offsets each call reads and writes at the descriptors' own positions and
            // moves them on, so the loop resumes where the last call stopped, however much it
            // copied. At the end of the file a call returns 0.
            while (copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0) > 0) {
            }
            fsync(out);
            close(out);
            close(in);
        }
        // Comes before the rename, so that the package's entries are on disk before it appears
        // under its final name.
        syncPath(staged);
        // The first document takes the bare name and the rest count from 2: index 1 gives "Package
        // 2.vpkg", index 99 "Package 100.vpkg".
        std::string name = index == 0 ? "Package.vpkg" : "Package " + std::to_string(index + 1) + ".vpkg";
        // RENAME_NOREPLACE makes the rename fail on a name already taken, so no earlier document
        // is overwritten.
        renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, (destination + "/" + name).c_str(), RENAME_NOREPLACE);
        syncPath(destination);
        ++index;
    }
}

template <class Work>
double wallSecondsOf(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The completion handler sets a local by reference, so the run loop is spun here until it has run.
// Callers declare the delegate before the store, so that it outlives the store using it.
Ref<TQSDocumentStore> storeOver(const std::string& folder, TQSDocumentStoreDelegate* delegate) {
    bool merged = false;
    Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder).get()).get(), nullptr, delegate, [&] { merged = true; });
    vorn_test::spinRunLoopUntil([&] { return merged; }, 60);
    return store;
}

void documentStoreAdd(benchmark::State& state) {
    document_store_test::EveryFileDelegate delegate;
    for (auto _ : state) {
        std::string documents = emptiedFolder("Documents");
        // Each iteration opens a new store on the emptied folder, outside the timed part.
        Ref<TQSDocumentStore> store = storeOver(documents, &delegate);
        int added = 0;
        state.SetIterationTime(wallSecondsOf([&] {
            // All 100 adds are requested before the wait below begins, so the time covers them as
            // a batch, up to the last answer.
            for (const std::string& package : sourcePackages())
                store->addDocumentWithScope_inFolderNamed_baseName_fromURL_option_completionHandler(
                    store->localScope(), nullptr, NS("Package"),
                    NSURL::fileURLWithPath(NSString::stringWithUTF8String(package).get()).get(),
                    TQSDocumentStore::TQSDocumentStoreAddWithUniqueName,
                    [&](TQSDocumentStoreFileItem* item, NSError*) { added += item ? 1 : 0; });
            vorn_test::spinRunLoopUntil([&] { return added == documentCount; }, 600);
        }));
        // Only answers with an item are counted, so a single failed add keeps the count below 100
        // and is reported here.
        if (added != documentCount)
            state.SkipWithError("the store did not add every document");
    }
}

void baselineAdd(benchmark::State& state) {
    for (auto _ : state) {
        std::string documents = emptiedFolder("Documents");
        state.SetIterationTime(wallSecondsOf([&] { copyPackagesByLoop(sourcePackages(), documents); }));
    }
}

void documentStoreMigrate(benchmark::State& state) {
    document_store_test::EveryFileDelegate delegate;
    std::string documents = benchFolder().path("Sources");
    // One store serves every iteration, its first scan untimed. The packages must already be on
    // disk when it opens, which main sees to.
    Ref<TQSDocumentStore> store = storeOver(documents, &delegate);
    for (auto _ : state) {
        std::string migrated = emptiedFolder("Migrated");
        auto destination =
            TQSDocumentStoreScope::initLocalScopeWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(migrated).get()).get());
        NSUInteger copied = 0;
        bool answered = false;
        state.SetIterationTime(wallSecondsOf([&] {
            // Passing false for byMoving leaves the sources in place. The next iteration, and the
            // other benchmarks that read the same packages, depend on that.
            store->migrateDocumentsInScope_toScope_byMoving_completionHandler(store->localScope(), destination.get(), false,
                                                                              [&](NSDictionary* done, NSDictionary*) {
                                                                                  // One handler answers for the whole migration, so a
                                                                                  // flag ends the wait and the size of the first
                                                                                  // dictionary gives the number copied.
                                                                                  copied = done->count();
                                                                                  answered = true;
                                                                              });
            vorn_test::spinRunLoopUntil([&] { return answered; }, 600);
        }));
        if (copied != documentCount)
            state.SkipWithError("the migration did not copy every document");
    }
}

void baselineMigrate(benchmark::State& state) {
    for (auto _ : state) {
        std::string migrated = emptiedFolder("Migrated");
        state.SetIterationTime(wallSecondsOf([&] { copyPackagesByLoop(sourcePackages(), migrated); }));
    }
}

}  // namespace

int main(int argc, char** argv) {
    document_store_test::useDocumentTypes();
    // Writes the packages before any benchmark runs; otherwise the first one to ask for them would
    // pay for it inside its timing.
    sourcePackages();
    vorn_bench::initializeInterleaved(argc, argv);
    const auto timed = [](benchmark::internal::Benchmark* benchmark) {
        // Manual time means that only what is passed to SetIterationTime counts. Each repetition
        // is a single iteration, so seven timings stand behind each reported aggregate.
        benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
    };
    timed(benchmark::RegisterBenchmark("DocumentStoreAdd/Vornix", documentStoreAdd));
    timed(benchmark::RegisterBenchmark("DocumentStoreAdd/Baseline", baselineAdd));
    timed(benchmark::RegisterBenchmark("DocumentStoreMigrate/Vornix", documentStoreMigrate));
    timed(benchmark::RegisterBenchmark("DocumentStoreMigrate/Baseline", baselineMigrate));
    // The names here must match the registered ones exactly, as they are what pairs each store run
    // with its baseline.
    vorn_bench::RatioReporter reporter(
        {{"adding 100 package documents of 1 MB under one base name", "DocumentStoreAdd/Vornix", "DocumentStoreAdd/Baseline",
          "copy_file_range, fsync and rename in a plain loop", 1.3},
         {"migrating them into another scope by copying", "DocumentStoreMigrate/Vornix", "DocumentStoreMigrate/Baseline",
          "the same loop", 1.3}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
