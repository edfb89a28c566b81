/*
 * Runs coordinated reads and writes on items in temporary folders and checks who is told what, who
 * has to wait and who can refuse. TracingPresenter notes its calls in a trace that the test thread
 * and the presenters' queues share under one mutex, so the vector compared at the end holds a
 * single order across threads. Registration is process-wide, so a test that adds a presenter
 * removes it before it goes out of scope. Where timing matters, atomic flags hold an accessor or a
 * queue in place while another thread tries to get past.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Writes what it is told, in order, on its own serial queue.
class TracingPresenter : public NSFilePresenter {
public:
    // The trace and its lock are borrowed and may be shared by several presenters, so both must
    // outlive the presenter and its queued calls.
    TracingPresenter(std::string name, Ref<NSURL> url, std::vector<std::string>* trace, std::mutex* traceLock)
        : _name(std::move(name)), _url(std::move(url)), _trace(trace), _traceLock(traceLock) {
        // With more than one operation at a time, two calls to the same presenter could be noted
        // in either order and the expected traces would not be stable.
        _queue->setMaxConcurrentOperationCount(1);
    }
    Ref<NSURL> presentedItemURL() override {
        // A move rewrites the URL on the presenter's queue while other threads may ask for it.
        // Returning a Ref keeps the old URL alive for the caller after the lock is gone.
        std::lock_guard guard(_urlLock);
        return _url;
    }
    NSOperationQueue* presentedItemOperationQueue() override { return _queue.get(); }
    void relinquishPresentedItemToReader(Relinquished reader) override {
        note("relinquishToReader");
        // Calling reader is the answer the coordinator waits for; the block passed along is for
        // getting the hold back later. The note comes before the answer, so it lands in the trace
        // ahead of the access.
        reader([this] { note("reacquire"); });
    }
    void relinquishPresentedItemToWriter(Relinquished writer) override {
        note("relinquishToWriter");
        writer([this] { note("reacquire"); });
    }
    void savePresentedItemChangesWithCompletionHandler(CompletionHandler handler) override {
        note("save");
        // A null error lets the access go on; a set one is the refusal.
        handler(saveError.get());
    }
    void accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) override {
        note("accommodateDeletion");
        handler(deletionError.get());
    }
    void presentedItemDidMoveToURL(NSURL* url) override {
        // Keeps just the last path component, so expectations don't depend on the temporary
        // folder: ".../in/moved.txt" is noted as "moved.txt". The trace lock is released again
        // before the URL lock is taken.
        note("didMoveTo " + std::filesystem::path(url->path()->UTF8String()).filename().string());
        std::lock_guard guard(_urlLock);
        _url = url;
    }
    void presentedItemDidChange() override {
        note("didChange");
        // Stretches the call to at least 50 ms between the two flags, so a test can act while it
        // is known to be running.
        if (slowChange) {
            changeStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            changeEnded = true;
        }
    }
    // Must be called from outside the presenter's queue: an operation waiting here for its own
    // queue to finish would never end.
    void drain() { _queue->waitUntilAllOperationsAreFinished(); }
    void note(const std::string& step) {
        std::lock_guard guard(*_traceLock);
        _trace->push_back(_name + ":" + step);
    }

    // Set both errors before registering the presenter, since its queue reads them without a lock.
    Ref<NSError> saveError;
    Ref<NSError> deletionError;
    bool slowChange = false;
    std::atomic<bool> changeStarted{false};
    std::atomic<bool> changeEnded{false};

private:
    std::string _name;
    std::mutex _urlLock;
    Ref<NSURL> _url;
    Ref<NSOperationQueue> _queue = make<NSOperationQueue>();
    std::vector<std::string>* _trace;
    std::mutex* _traceLock;
};

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // the function returns.
    std::ofstream(path) << text;
}

Ref<NSError> refusal() { return NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, 3072, nullptr); }

}  // namespace

// Runs each kind of access against a fresh folder and compares the whole trace, so a missing,
// extra or misplaced call fails the case.
TEST(NSFileCoordinator, PresentersHearOfEachAccessInTheOrderThePlatformDocuments) {
    struct Case {
        const char* name;
        bool writing;
        NSUInteger options;
        bool onFolder;  // the access is to the folder the document lies in
        // Holds only "doc" steps and the access itself; any step noted by the "other" or "own"
        // presenter breaks the match.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"read", false, 0, false, {"doc:save", "doc:relinquishToReader", "access", "doc:reacquire"}},
        {"read without changes", false, NSFileCoordinatorReadingWithoutChanges, false,
         {"doc:relinquishToReader", "access", "doc:reacquire"}},
        {"write", true, 0, false, {"doc:relinquishToWriter", "access", "doc:reacquire", "doc:didChange"}},
        {"write for merging", true, NSFileCoordinatorWritingForMerging, false,
         {"doc:save", "doc:relinquishToWriter", "access", "doc:reacquire", "doc:didChange"}},
        {"write for deleting", true, NSFileCoordinatorWritingForDeleting, false,
         {"doc:accommodateDeletion", "doc:relinquishToWriter", "access", "doc:reacquire"}},
        {"write for moving", true, NSFileCoordinatorWritingForMoving, false,
         {"doc:relinquishToWriter", "access", "doc:didMoveTo moved.txt", "doc:reacquire"}},
        {"delete the folder around it", true, NSFileCoordinatorWritingForDeleting, true,
         {"doc:accommodateDeletion", "doc:relinquishToWriter", "access", "doc:reacquire"}},
        {"move the folder around it", true, NSFileCoordinatorWritingForMoving, true,
         {"doc:relinquishToWriter", "access", "doc:didMoveTo doc.txt", "doc:reacquire"}},
    };
    for (const Case& c : cases) {
        vorn_test::TemporaryFolder folder("coordination");
        std::filesystem::create_directory(folder.path("in"));
        writeText(folder.path("in/doc.txt"), "text");
        writeText(folder.path("other.txt"), "other");
        std::vector<std::string> trace;
        std::mutex lock;
        TracingPresenter document("doc", folder.url("in/doc.txt"), &trace, &lock);
        TracingPresenter unrelated("other", folder.url("other.txt"), &trace, &lock);
        // Presents the same file as document, so only its being the coordinator's own presenter
        // can keep it out of the trace.
        TracingPresenter own("own", folder.url("in/doc.txt"), &trace, &lock);
        for (NSFilePresenter* presenter : {(NSFilePresenter*)&document, (NSFilePresenter*)&unrelated, (NSFilePresenter*)&own})
            NSFileCoordinator::addFilePresenter(presenter);

        auto coordinator = NSFileCoordinator::initWithFilePresenter(&own);
        Ref<NSURL> url = folder.url(c.onFolder ? "in" : "in/doc.txt");
        Ref<NSError> error;
        auto accessor = [&](NSURL* newURL) {
            {
                // The inner scope frees the lock before the move is reported, because a presenter
                // hearing of the move needs the same lock to note it.
                std::lock_guard guard(lock);
                trace.push_back("access");
            }
            // Reading options reuse the same bits: this one is
            // NSFileCoordinatorReadingResolvesSymbolicLink for a read, which no read case sets.
            if (c.options & NSFileCoordinatorWritingForMoving) {
                Ref<NSURL> destination = folder.url(c.onFolder ? "out" : "in/moved.txt");
                // The item is renamed on disk first and then reported. When the folder "in"
                // becomes "out", the document inside keeps its name, hence "didMoveTo doc.txt".
                std::filesystem::rename(newURL->path()->UTF8String(), destination->path()->UTF8String());
                coordinator->itemAtURL_didMoveToURL(newURL, destination.get());
            }
        };
        if (c.writing)
            coordinator->coordinateWritingItemAtURL_options_error_byAccessor(url.get(), c.options, &error, accessor);
        else
            coordinator->coordinateReadingItemAtURL_options_error_byAccessor(url.get(), c.options, &error, accessor);
        EXPECT_EQ(error.get(), nullptr) << c.name;
        for (TracingPresenter* presenter : {&document, &unrelated, &own}) {
            // Calls such as reacquire and didChange may still be queued when the coordination
            // returns, and removal drops what has not run, so drain first.
            presenter->drain();
            NSFileCoordinator::removeFilePresenter(presenter);
        }
        EXPECT_EQ(trace, c.expected) << c.name;
    }
    EXPECT_TRUE(NSFileCoordinator::filePresenters().empty());
}

// One thread stays inside its accessor while a second, with its own coordinator, tries for a
// related path; whether it gets in at once shows if the two accesses conflict.
TEST(NSFileCoordinator, AWriterExcludesReadersAndWritersOfTheSameItemAndTheFoldersAroundIt) {
    struct Case {
        const char* first;
        bool firstWrites;
        const char* second;
        bool secondWrites;
        bool waits;
    };
    // Two readers share an item, and the siblings "a/b" and "a/c" don't conflict. The last row
    // guards against comparing paths as plain text: "a/bc" starts with "a/b" but does not lie
    // inside it.
    const Case cases[] = {
        {"a/b", true, "a/b", false, true},   {"a/b", false, "a/b", true, true},  {"a/b", true, "a", false, true},
        {"a", true, "a/b/c", true, true},    {"a/b", false, "a/b", false, false}, {"a/b", true, "a/c", true, false},
        {"a/b", true, "a/bc", false, false},
    };
    vorn_test::TemporaryFolder folder("claims");
    for (const Case& c : cases) {
        std::atomic<bool> release{false};
        std::atomic<bool> firstInside{false};
        std::thread holder([&] {
            auto coordinator = make<NSFileCoordinator>(nullptr);
            auto hold = [&](NSURL*) {
                firstInside = true;
                while (!release)
                    std::this_thread::yield();
            };
            if (c.firstWrites)
                coordinator->coordinateWritingItemAtURL_options_error_byAccessor(folder.url(c.first).get(), 0, nullptr, hold);
            else
                coordinator->coordinateReadingItemAtURL_options_error_byAccessor(folder.url(c.first).get(), 0, nullptr, hold);
        });
        // Without this wait the second thread could claim its path first and the case would test
        // the reverse order.
        while (!firstInside)
            std::this_thread::yield();
        std::atomic<bool> secondRan{false};
        std::thread second([&] {
            auto coordinator = make<NSFileCoordinator>(nullptr);
            auto run = [&](NSURL*) { secondRan = true; };
            if (c.secondWrites)
                coordinator->coordinateWritingItemAtURL_options_error_byAccessor(folder.url(c.second).get(), 0, nullptr, run);
            else
                coordinator->coordinateReadingItemAtURL_options_error_byAccessor(folder.url(c.second).get(), 0, nullptr, run);
        });
        // Gives the second thread 30 ms to get in if nothing holds it back; a conflicting one must
        // still be outside by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(secondRan.load(), !c.waits) << c.first << " then " << c.second;
        // Release comes before the joins, as neither a holder still spinning nor a second thread
        // waiting on it could finish. Afterwards the second access must have run, whether it
        // waited or not.
        release = true;
        holder.join();
        second.join();
        EXPECT_TRUE(secondRan);
    }
}

TEST(NSFileCoordinator, APresenterThatRefusesStopsTheAccessWithItsError) {
    vorn_test::TemporaryFolder folder("refusal");
    writeText(folder.path("doc.txt"), "text");
    std::vector<std::string> trace;
    std::mutex lock;
    TracingPresenter document("doc", folder.url("doc.txt"), &trace, &lock);
    // The read and the write for merging meet the save error, the write for deleting meets the
    // deletion error. A write with no options would ask for neither.
    document.saveError = refusal();
    document.deletionError = refusal();
    NSFileCoordinator::addFilePresenter(&document);
    auto coordinator = make<NSFileCoordinator>(nullptr);
    struct Case {
        bool writing;
        NSUInteger options;
    };
    for (Case c : {Case{false, 0}, Case{true, NSFileCoordinatorWritingForMerging}, Case{true, NSFileCoordinatorWritingForDeleting}}) {
        bool ran = false;
        Ref<NSError> error;
        // Really deletes the file if it runs, so the check after the loop sees an unwanted access
        // on disk as well as through the flag.
        auto remove = [&](NSURL* url) {
            ran = true;
            std::filesystem::remove(url->path()->UTF8String());
        };
        if (c.writing)
            coordinator->coordinateWritingItemAtURL_options_error_byAccessor(folder.url("doc.txt").get(), c.options, &error, remove);
        else
            coordinator->coordinateReadingItemAtURL_options_error_byAccessor(folder.url("doc.txt").get(), c.options, &error, remove);
        EXPECT_FALSE(ran);
        ASSERT_NE(error.get(), nullptr);
        EXPECT_EQ(error->code(), 3072);
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path("doc.txt")));
    document.drain();
    NSFileCoordinator::removeFilePresenter(&document);
}

// Covers removal at two moments: while a call is running, which removal must wait for, and while a
// call is still queued, which must be dropped.
TEST(NSFileCoordinator, RemovingAPresenterWaitsForItsCallUnderWayAndNoneArrivesAfterwards) {
    vorn_test::TemporaryFolder folder("removal");
    std::vector<std::string> trace;
    std::mutex lock;
    TracingPresenter document("doc", folder.url("doc.txt"), &trace, &lock);
    document.slowChange = true;
    NSFileCoordinator::addFilePresenter(&document);
    auto coordinator = make<NSFileCoordinator>(nullptr);
    auto write = [&] {
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(
            folder.url("doc.txt").get(), 0, nullptr, [](NSURL* url) { std::ofstream(url->path()->UTF8String()) << "x"; });
    };
    write();
    // Removal has to meet didChange midway, so wait until it has begun; changeEnded being true
    // right after the removal then shows that it waited.
    while (!document.changeStarted)
        std::this_thread::yield();
    NSFileCoordinator::removeFilePresenter(&document);
    EXPECT_TRUE(document.changeEnded);
    size_t heard = trace.size();
    write();
    document.drain();
    EXPECT_EQ(trace.size(), heard);

    // A call queued before the removal but not yet run is dropped, and whoever waits for the
    // presenter's answer goes on.
    TracingPresenter blocked("blocked", folder.url("doc.txt"), &trace, &lock);
    NSFileCoordinator::addFilePresenter(&blocked);
    std::atomic<bool> releaseQueue{false};
    // Occupies the serial queue, so whatever the writer asks of this presenter stays queued behind
    // it.
    blocked.presentedItemOperationQueue()->addOperationWithBlock([&] {
        while (!releaseQueue)
            std::this_thread::yield();
    });
    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        write();
        wrote = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Removal may have to wait for the queue, so it gets its own thread and leaves this one free
    // to open the queue. The sleeps let the writer queue its question before the removal starts,
    // and the removal start before the queue opens.
    std::thread remover([&] { NSFileCoordinator::removeFilePresenter(&blocked); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    releaseQueue = true;
    remover.join();
    writer.join();
    blocked.drain();
    EXPECT_TRUE(wrote);
    EXPECT_EQ(trace.size(), heard);
}

// A writer that moves the item twice reports both moves before the presenter's queue has run the
// first: the second must still find the presenter, which ends where the item is.
TEST(NSFileCoordinator, APresenterBehindOnItsQueueHearsEveryMoveOfTheItem) {
    vorn_test::TemporaryFolder folder("coordinator-moves");
    writeText(folder.path("A.txt"), "a");
    std::vector<std::string> trace;
    std::mutex traceLock;
    auto presenter = std::make_unique<TracingPresenter>("p", folder.url("A.txt"), &trace, &traceLock);
    NSFileCoordinator::addFilePresenter(presenter.get());
    std::atomic<bool> open{false};
    // Holds the queue so that both moves are reported while the presenter's own URL still says
    // A.txt.
    presenter->presentedItemOperationQueue()->addOperationWithBlock([&] {
        while (!open)
            std::this_thread::yield();
    });
    auto coordinator = make<NSFileCoordinator>(nullptr);
    std::filesystem::rename(folder.path("A.txt"), folder.path("T.txt"));
    coordinator->itemAtURL_didMoveToURL(folder.url("A.txt").get(), folder.url("T.txt").get());
    std::filesystem::rename(folder.path("T.txt"), folder.path("F.txt"));
    coordinator->itemAtURL_didMoveToURL(folder.url("T.txt").get(), folder.url("F.txt").get());
    // Must come before the drain, which would otherwise wait forever for the spinning operation.
    open = true;
    presenter->drain();
    EXPECT_EQ(trace, (std::vector<std::string>{"p:didMoveTo T.txt", "p:didMoveTo F.txt"}));
    EXPECT_TRUE(presenter->presentedItemURL()->isEqual(folder.url("F.txt").get()));
    NSFileCoordinator::removeFilePresenter(presenter.get());
}
