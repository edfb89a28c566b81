// Keeps all ten versions of a 5 MB package (the file and nine conflict versions) through the
// conflict screen and the document store: every row chosen, then Keep. Beside a plain loop that
// copies the same nine versions' bytes with copy_file_range, flushes every file and folder and
// renames each copy into place under a free name. Both sides start from the same tree each time,
// their repetitions interleaved; the versions are put back between runs, outside the time. Timed
// in wall time: the flushes wait for the disk, which CPU time would not see.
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
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-library/iPad/YJIDocumentConflictResolutionViewController.h"

namespace fs = std::filesystem;

namespace {

// Rebuilds one small documents folder before each iteration, times one way of turning the conflict
// versions into ordinary packages beside the file, then counts what is left. conflictKeepAll
// drives a store and a screen and waits on the run loop for the delegate to hear of the end, while
// keepByLoop does the same work with system calls. The two sides share nothing but the disk:
// source packages built on first use and reused, and a documents folder wiped by resetTree. main
// has to point VORNIX_HOME at the temporary folder before the application or a store is made.
constexpr int versionCount = 10;
constexpr int filesPerPackage = 10;
// Ten files of 524,288 bytes make a package of 5,242,880 bytes, so a run that keeps nine versions
// writes 47,185,920 bytes.
constexpr size_t bytesPerFile = 512 * 1024;

// Made on the first call and never deleted, so its destructor does not run at exit while other
// objects may still use the paths.
vorn_test::TemporaryFolder& benchFolder() {
    static auto* folder = new vorn_test::TemporaryFolder("conflict-keep-bench");
    return *folder;
}

// Lies under the "home" folder that main puts into VORNIX_HOME. The sources sit beside "home", so
// wiping this folder leaves them alone.
std::string documentsFolder() { return benchFolder().path("home/Documents"); }
std::string planPath() { return documentsFolder() + "/Plan.vpkg"; }
Ref<NSURL> urlOf(const std::string& path) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()); }

// The versions' bytes: "Sources/Version <n>.vpkg", ten files of bytes varied by version and file.
std::string sourcePackage(int version) {
    std::string package = benchFolder().path("Sources/Version " + std::to_string(version) + ".vpkg");
    // A folder that exists is taken as finished, so the sources are written during the first reset
    // and later resets just copy them.
    if (fs::exists(package))
        return package;
    fs::create_directories(package);
    std::string bytes(bytesPerFile, '\0');
    for (int file = 0; file < filesPerPackage; ++file) {
        // Version 1, file 2, byte 3 gives 93 + 7 + 2 = 102. The version and file shift the
        // pattern, so the ten files of one package differ from each other, and so do files of the
        // same number in different versions.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 31 + size_t(version) * 7 + size_t(file)) & 0xff);
        std::ofstream(package + "/part " + std::to_string(file) + ".bin", std::ios::binary) << bytes;
    }
    return package;
}

// The tree both sides start from: the file alone in the documents folder, with nine unresolved
// conflict versions.
void resetTree() {
    fs::remove_all(documentsFolder());
    fs::create_directories(documentsFolder());
    fs::copy(sourcePackage(0), planPath(), fs::copy_options::recursive);
    // Stored versions are cleared before the new ones are added, so that leftovers of an earlier
    // run cannot raise the count above nine.
    fs::remove_all(FileVersionStore::folderOfItem(urlOf(planPath()).get()));
    // Version 0 is the file itself, so the loop adds 1 to 9. Version n is dated n seconds ahead,
    // which gives each a date of its own.
    for (int version = 1; version < versionCount; ++version)
        FileVersionStore::addVersion(urlOf(planPath()).get(), urlOf(sourcePackage(version)).get(), NS("Studio Desktop"),
                                     NSDate::dateWithTimeIntervalSinceNow(version).get(), true, nullptr);
}

// A read-only descriptor is enough for fsync and also works for a folder, where the flush covers
// the names in it.
void syncPath(const std::string& path) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    fsync(descriptor);
    close(descriptor);
}

// The plain loop: each conflict version's copy copied into a hidden folder beside the file, every
// file flushed, the folder flushed, renamed into place under the next counter name and the
// documents folder flushed.
void keepByLoop() {
    const std::string destination = documentsFolder();
    Ref<NSArray> conflicts = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(urlOf(planPath()).get());
    // The file itself counts as the first, so the copies become "Plan 2" to "Plan 10".
    int counter = 2;
    for (NSObject* object : *conflicts) {
        const std::string source = cast<NSFileVersion>(object)->URL()->path()->UTF8String();
        // Staging inside the documents folder keeps the later rename within one file system, and
        // the leading dot keeps the folder out of documentsKept.
        const std::string staged = destination + "/.staged-" + std::to_string(counter);
        mkdir(staged.c_str(), 0755);
        const std::string copy = staged + "/Plan " + std::to_string(counter) + ".vpkg";
        mkdir(copy.c_str(), 0755);
        for (const auto& entry : fs::directory_iterator(source)) {
            int in = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            int out = open((copy + "/" + entry.path().filename().string()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // With null offsets each call moves both file positions on. The size is just an upper
            // limit, and a return of zero marks the end of the source.
            while (copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0) > 0) {
            }
            fsync(out);
            close(out);
            close(in);
        }
        // The copy's names and the staging folder are flushed before the rename, so the visible
        // name does not reach the disk ahead of what it stands for.
        syncPath(copy);
        syncPath(staged);
        // RENAME_NOREPLACE makes the rename fail on a taken name instead of replacing what is
        // there.
        renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, (destination + "/Plan " + std::to_string(counter) + ".vpkg").c_str(),
                  RENAME_NOREPLACE);
        syncPath(destination);
        // The rename took away the one entry, and rmdir needs an empty folder.
        rmdir(staged.c_str());
        ++counter;
    }
}

// Uses the steady clock, which a change of the system time does not move.
template <class Work>
double wallSecondsOf(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The count grows over all iterations and is not reset, so a waiter compares it with the value it
// read beforehand.
class FinishedCounter : public YJIDocumentConflictResolutionViewControllerDelegate {
public:
    void conflictResolutionCancelled(YJIDocumentConflictResolutionViewController*) override {}
    void conflictResolutionFinished(YJIDocumentConflictResolutionViewController*) override { ++finished; }
    int finished = 0;
};

// Counts top-level entries without a leading dot, a package as one: the file and its nine copies
// give 10.
size_t documentsKept() {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(documentsFolder()))
        count += entry.path().filename().string()[0] != '.';
    return count;
}

void conflictKeepAll(benchmark::State& state) {
    document_store_test::EveryFileDelegate delegate;
    FinishedCounter ending;
    for (auto _ : state) {
        resetTree();
        bool merged = false;
        Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
            urlOf(documentsFolder()).get(), nullptr, &delegate, [&] { merged = true; });
        // The item is looked up by URL below, so the store's first scan has to be over.
        vorn_test::spinRunLoopUntil([&] { return merged; }, 60);
        Ref<YJIDocumentConflictResolutionViewController> screen =
            YJIDocumentConflictResolutionViewController::initWithDocumentStore_fileItem_delegate(
                store.get(), store->fileItemWithURL(urlOf(planPath()).get()), &ending);
        if (!screen) {
            state.SkipWithError("no conflict screen");
            return;
        }
        // Called for its effect, as asking for the view loads it and with it the table used next.
        screen->view();
        UITableView* table = screen->tableView();
        const int finishedBefore = ending.finished;
        // The clock covers choosing the rows, Keep and the wait for its end. The reset, the scan
        // and the making of the screen stay outside.
        state.SetIterationTime(wallSecondsOf([&] {
            for (NSInteger row = 0; row < table->numberOfRowsInSection(0); ++row) {
                Ref<NSIndexPath> indexPath = indexPathForRow_inSection(row, 0);
                table->selectRowAtIndexPath_animated_scrollPosition(indexPath.get(), false, UITableViewScrollPositionNone);
                // Selecting a row from code does not tell the delegate, as in UIKit, so the screen
                // is told by hand as a tap would do.
                screen->tableView_didSelectRowAtIndexPath(table, indexPath.get());
            }
            sendMessage<void>(screen.get(), "keep:", nullptr);
            // The end is reported through the delegate while the run loop turns, so the clock runs
            // until the count has risen.
            vorn_test::spinRunLoopUntil([&] { return ending.finished > finishedBefore; }, 600);
        }));
        if (documentsKept() != versionCount)
            state.SkipWithError("the keep did not leave every version");
        screen = nullptr;
        bool settled = false;
        // A further scan is awaited so that the store has caught up with the new files before the
        // next reset deletes the folder under it.
        store->scanItemsWithCompletionHandler([&] { settled = true; });
        vorn_test::spinRunLoopUntil([&] { return settled; }, 60);
    }
}

void baselineKeepAll(benchmark::State& state) {
    for (auto _ : state) {
        resetTree();
        state.SetIterationTime(wallSecondsOf(keepByLoop));
        if (documentsKept() != versionCount)
            state.SkipWithError("the loop did not leave every version");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Set before anything below can ask for the home folder. The 1 replaces a value inherited from
    // the shell.
    setenv("VORNIX_HOME", benchFolder().path("home").c_str(), 1);
    document_store_test::useDocumentTypes();
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());
    vorn_bench::initializeInterleaved(argc, argv);
    const auto timed = [](benchmark::internal::Benchmark* benchmark) {
        // Each repetition is one keep with its own reset, and the time is the one handed to
        // SetIterationTime, so each side yields nine samples.
        benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
    };
    timed(benchmark::RegisterBenchmark("ConflictKeepAll/Vornix", conflictKeepAll));
    timed(benchmark::RegisterBenchmark("ConflictKeepAll/Baseline", baselineKeepAll));
    // The reporter finds the two sides by name, so these strings must equal the registered ones.
    vorn_bench::RatioReporter reporter({{"keeping all ten versions of a 5 MB package through the screen and the store",
                                         "ConflictKeepAll/Vornix", "ConflictKeepAll/Baseline",
                                         "copy_file_range, fsync and rename in a plain loop", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Cleared while the local reference still holds the application, so no pointer to a dead
    // object stays behind.
    UIApplication::setSharedApplication(nullptr);
    return 0;
}
