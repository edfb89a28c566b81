/*
 * Checks how a file item reacts to moves, changes, deletions, writers and new versions of its
 * file. Most tests call the presenter callbacks by hand on the item's own queue, next to matching
 * changes on disk; the last ones use real file coordination, two of them with extra threads.
 * Effects cross the presenter queue, the store's queue and the main queue, so a test calls drain
 * before it compares the item, the recorded delegate calls and the notice count. Checks placed
 * before drain look at the state in between.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentStoreFixture.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSNotificationCenter.h"

using namespace document_store_test;

namespace {

std::string baseName(NSURL* url) { return std::filesystem::path(url->path()->UTF8String()).filename().string(); }

// Each test starts with one document, A.vdoc, a store over its folder with a recording delegate,
// and the store's item for that document. The table test also calls SetUp and TearDown itself, so
// both must work repeatedly on the same fixture object.
class FileItemPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        useDocumentTypes();
        writeFile(documents + "/A.vdoc");
        // A fixed date that differs from those the tests set later, so a later change of date is
        // seen as one.
        setModificationTime(documents + "/A.vdoc", 1400000000);
        store = makeStore(documents, &delegate);
        item = store->fileItemWithURL(urlOf("A.vdoc").get());
        ASSERT_TRUE(item);
        // No sender is named in the registration, so a notice from another store would arrive too
        // and fail the first expectation instead of going unnoticed.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer.get(), [this](NSNotification* notification) {
                EXPECT_EQ(notification->object(), store.get());
                EXPECT_EQ(notification->userInfo()->objectForKey(TQSDocumentStoreFileItemInfoKey), item.get());
                ++contentsChanged;
            },
            TQSDocumentStoreFileItemContentsChangedNotification, nullptr);
    }
    void TearDown() override { NSNotificationCenter::defaultCenter()->removeObserver(observer.get()); }

    Ref<NSURL> urlOf(const std::string& name) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents + "/" + name).get()); }

    // Runs a callback as the platform does: on the item's presenter queue.
    void onPresenterQueue(const std::function<void()>& step) {
        // Waiting makes the callback's direct effects visible to the next line of the test. It
        // must be called from outside the presenter queue, which would otherwise wait for itself.
        item->presentedItemOperationQueue()->addOperationWithBlock(step);
        item->presentedItemOperationQueue()->waitUntilAllOperationsAreFinished();
    }

    // Lets every hop between the presenter queue, the store's queue and the main queue finish.
    void drain() {
        // One round is not enough. A change goes from the main queue to the store's queue, back to
        // the main queue, through the presenter queue and to the main queue again, and each hop is
        // queued only when the one before it has run.
        for (int round = 0; round < 3; ++round) {
            item->presentedItemOperationQueue()->waitUntilAllOperationsAreFinished();
            bool done = false;
            store->afterAsynchronousFileAccessFinishes([&] { done = true; });
            ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return done; }));
        }
    }

    // Members are destroyed in reverse order, so the item and the store go before the delegate and
    // the folder they use. The folder also has to come before the path that is made from it.
    vorn_test::TemporaryFolder folder{"file-item-presenter"};
    std::string documents = folder.path("Documents");
    RecordingDelegate delegate;
    Ref<TQSDocumentStore> store;
    Ref<TQSDocumentStoreFileItem> item;
    Ref<NSObject> observer = make<NSObject>();
    int contentsChanged = 0;
};

// One row of the table: the steps to play and what must hold after the last. Moves are written
// "from>to" with bare file names, in the order the delegate heard them; fileName is where the item
// finds its file and displayedName what it shows.
struct Trace {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> moves;
    int contentsChanged;
    const char* fileName;
    const char* displayedName;
};

}  // namespace

// Steps: "writer" takes the file and "done" gives it back; "move X" renames the file to X;
// "change" gives it a new date and "touch" reports a change that leaves it as it was;
// "delete" removes it.
TEST_F(FileItemPresenterTest, CallbacksInEveryOrderGiveTheOutcomesOfTheTable) {
    // Two moves under one writer reach the delegate as the single move A to C, because the item
    // keeps the first origin until the writer is done. In "move then delete" the file URL is
    // already B, as it changes at once, but the deletion cancels the rest of the move, so the
    // displayed name stays A and the delegate hears nothing. "touch" causes a re-read that finds
    // the same date and type, hence no notice.
    const Trace traces[] = {
        {"move to the same URL", {"move A.vdoc"}, {}, 0, "A.vdoc", "A.vdoc"},
        {"move", {"move B.vdoc"}, {"A.vdoc>B.vdoc"}, 0, "B.vdoc", "B.vdoc"},
        {"two moves under a writer", {"writer", "move B.vdoc", "move C.vdoc", "done"}, {"A.vdoc>C.vdoc"}, 0, "C.vdoc", "C.vdoc"},
        {"move while the writer holds the file", {"writer", "move B.vdoc"}, {}, 0, "B.vdoc", "A.vdoc"},
        {"change", {"change"}, {}, 1, "A.vdoc", "A.vdoc"},
        {"change that leaves date and type", {"touch"}, {}, 0, "A.vdoc", "A.vdoc"},
        {"change under a writer", {"writer", "change", "done"}, {}, 1, "A.vdoc", "A.vdoc"},
        {"change and move under a writer", {"writer", "change", "move B.vdoc", "done"}, {"A.vdoc>B.vdoc"}, 1, "B.vdoc", "B.vdoc"},
        {"change then delete under a writer", {"writer", "change", "delete", "done"}, {}, 0, "A.vdoc", "A.vdoc"},
        {"move then delete under a writer", {"writer", "move B.vdoc", "delete", "done"}, {}, 0, "B.vdoc", "A.vdoc"},
        {"delete then move", {"delete", "move B.vdoc"}, {}, 0, "B.vdoc", "A.vdoc"},
        {"delete then change", {"delete", "change"}, {}, 0, "A.vdoc", "A.vdoc"},
    };
    for (const Trace& trace : traces) {
        SCOPED_TRACE(trace.name);
        // Each row gets a fresh fixture. The old observer goes first so that notices are not
        // counted twice, and the item and store are released before their folder is deleted, so
        // they do not take part in the clean-up.
        TearDown();
        item = nullptr;
        store = nullptr;
        std::filesystem::remove_all(documents);
        delegate = RecordingDelegate();
        contentsChanged = 0;
        SetUp();

        // Kept outside the step loop because "writer" and "done" are separate steps: the writer
        // holds the file for as long as this has not been called.
        NSFilePresenter::Reacquirer reacquirer;
        // Counts up with each "change", so two changes in one row would not share a date and the
        // second would not pass for a touch.
        time_t nextDate = 1500000000;
        for (const std::string& step : trace.steps) {
            if (step == "writer") {
                onPresenterQueue([&] { item->relinquishPresentedItemToWriter([&](NSFilePresenter::Reacquirer r) { reacquirer = std::move(r); }); });
            } else if (step == "done") {
                onPresenterQueue([&] { reacquirer(); });
            } else if (step.rfind("move ", 0) == 0) {
                Ref<NSURL> to = urlOf(step.substr(5));
                // The file is renamed before the callback, because the item looks at the new place
                // to work out its type. After a "delete" there is no file, and the rename would
                // throw, so only the callback runs.
                if (std::filesystem::exists(itemPath(item.get())))
                    std::filesystem::rename(itemPath(item.get()), to->path()->UTF8String());
                onPresenterQueue([&] { item->presentedItemDidMoveToURL(to.get()); });
            } else if (step == "change" || step == "touch") {
                if (step == "change" && std::filesystem::exists(itemPath(item.get())))
                    setModificationTime(itemPath(item.get()), nextDate++);
                onPresenterQueue([&] { item->presentedItemDidChange(); });
            } else if (step == "delete") {
                // The item is told before the file goes, in the order of a coordinated deletion,
                // and must answer without an error.
                onPresenterQueue([&] { item->accommodatePresentedItemDeletionWithCompletionHandler([](NSError* error) { EXPECT_FALSE(error); }); });
                std::filesystem::remove(itemPath(item.get()));
            }
            // Settling after each step makes the rows test the order of callbacks and not a race
            // between queues.
            drain();
        }
        // Bare file names are compared, since the temporary folder's path is not part of the
        // expected table.
        std::vector<std::string> moves;
        for (const RecordedMove& move : delegate.moves)
            moves.push_back(std::filesystem::path(move.from).filename().string() + ">" + std::filesystem::path(move.to).filename().string());
        EXPECT_EQ(moves, trace.moves);
        EXPECT_EQ(contentsChanged, trace.contentsChanged);
        EXPECT_EQ(baseName(item->fileURL().get()), trace.fileName);
        EXPECT_EQ(baseName(item->displayedFileURL()), trace.displayedName);
    }
}

TEST_F(FileItemPresenterTest, DisplayedURLAndNameFollowAMoveOnTheMainThread) {
    struct NameNotices : NSObject {
        void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject*, NSDictionary*, void*) override {
            notices.push_back(keyPath->UTF8String());
        }
        std::vector<std::string> notices;
    };
    auto notices = make<NameNotices>();
    item->addObserver_forKeyPath_options_context(notices.get(), NS("name"), NSKeyValueObservingOptionNew, nullptr);
    item->addObserver_forKeyPath_options_context(notices.get(), NS("displayedFileURL"), NSKeyValueObservingOptionNew, nullptr);

    std::filesystem::rename(documents + "/A.vdoc", documents + "/Renamed.vdoc");
    onPresenterQueue([&] { item->presentedItemDidMoveToURL(urlOf("Renamed.vdoc").get()); });
    // The callback has run, but its main-queue part waits until the run loop turns in drain. In
    // between, the file URL is new while the displayed URL and the editing name are old, with no
    // notice sent.
    EXPECT_EQ(baseName(item->fileURL().get()), "Renamed.vdoc");
    EXPECT_EQ(baseName(item->displayedFileURL()), "A.vdoc");
    EXPECT_EQ(item->editingName()->UTF8String(), "A");
    EXPECT_TRUE(notices->notices.empty());
    drain();
    EXPECT_EQ(baseName(item->displayedFileURL()), "Renamed.vdoc");
    EXPECT_EQ(item->editingName()->UTF8String(), "Renamed");
    // The item nests the two changes, with name inside displayedFileURL, so the notice for name
    // ends first.
    EXPECT_EQ(notices->notices, (std::vector<std::string>{"name", "displayedFileURL"}));
    // The observer is local to this test while the item lives on in the fixture, so it has to be
    // removed before it goes.
    item->removeObserver_forKeyPath(notices.get(), NS("name"));
    item->removeObserver_forKeyPath(notices.get(), NS("displayedFileURL"));
}

TEST_F(FileItemPresenterTest, MoveAfterInvalidationUpdatesTheItemWithoutTellingTheDelegate) {
    // This takes the item out of file coordination, so the move below reaches it only because the
    // test calls the callback directly.
    item->_invalidate();
    std::filesystem::rename(documents + "/A.vdoc", documents + "/B.vdoc");
    onPresenterQueue([&] { item->presentedItemDidMoveToURL(urlOf("B.vdoc").get()); });
    drain();
    EXPECT_EQ(baseName(item->displayedFileURL()), "B.vdoc");
    EXPECT_TRUE(delegate.moves.empty());
}

TEST_F(FileItemPresenterTest, InvalidationAfterAWriterWaitsForTheWriter) {
    NSFilePresenter::Reacquirer reacquirer;
    onPresenterQueue([&] { item->relinquishPresentedItemToWriter([&](NSFilePresenter::Reacquirer r) { reacquirer = std::move(r); }); });
    // The item sees that a writer holds the file and only notes the request; draining the queues
    // must not invalidate it.
    item->_invalidateAfterWriter();
    drain();
    EXPECT_FALSE(item->_hasBeenInvalidated());
    // Giving the file back finds the note and queues the invalidation on the main queue, which is
    // why another drain comes before the check.
    onPresenterQueue([&] { reacquirer(); });
    drain();
    EXPECT_TRUE(item->_hasBeenInvalidated());

    // Without a writer the invalidation comes at once.
    writeFile(documents + "/B.vdoc");
    ASSERT_TRUE(settle(store.get()));
    item = store->fileItemWithURL(urlOf("B.vdoc").get());
    item->_invalidateAfterWriter();
    drain();
    EXPECT_TRUE(item->_hasBeenInvalidated());
}

// The platform's own coordination, from a second thread, as another part of the process writes.
TEST_F(FileItemPresenterTest, ItemFollowsMovesAndChangesMadeThroughACoordinatorOnAnotherThread) {
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // A coordinator made without a presenter leaves no presenter out of its messages, so the
        // item hears of these writes.
        auto coordinator = make<NSFileCoordinator>(nullptr);
        Ref<NSURL> from = urlOf("A.vdoc");
        Ref<NSURL> to = urlOf("C.vdoc");
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(from.get(), NSFileCoordinatorWritingForMoving, nullptr, [&](NSURL*) {
            std::filesystem::rename(documents + "/A.vdoc", documents + "/C.vdoc");
            // The move is reported inside the accessor and after the rename, while the writer
            // still holds the file, so the item finds the file at the new URL when it follows.
            coordinator->itemAtURL_didMoveToURL(from.get(), to.get());
        });
        // A later writer finds the item where its presenter queue has taken it.
        while (!item->fileURL()->isEqual(to.get()))
            std::this_thread::yield();
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(to.get(), 0, nullptr, [&](NSURL*) {
            setModificationTime(documents + "/C.vdoc", 1600000000);
        });
        done = true;
    });
    // The main thread turns its run loop instead of joining right away, so the item's main-queue
    // work can go on while the writer runs.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return done.load(); }));
    writer.join();
    drain();
    ASSERT_EQ(delegate.moves.size(), 1u);
    EXPECT_EQ(std::filesystem::path(delegate.moves[0].from).filename(), "A.vdoc");
    EXPECT_EQ(std::filesystem::path(delegate.moves[0].to).filename(), "C.vdoc");
    EXPECT_EQ(baseName(item->displayedFileURL()), "C.vdoc");
    // The rename leaves the date alone and adds no notice; the one counted comes from the new
    // date, 1600000000 instead of 1400000000.
    EXPECT_EQ(contentsChanged, 1);
    EXPECT_EQ(item->date()->timeIntervalSince1970(), 1600000000);
}

TEST_F(FileItemPresenterTest, NewVersionReachesTheDelegate) {
    writeFile(folder.path("conflict.vdoc"), "theirs");
    // No callback is called by hand here: the item has to learn of the version as the file's
    // registered presenter and pass it on through the main queue.
    ASSERT_TRUE(FileVersionStore::addVersion(urlOf("A.vdoc").get(), NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("conflict.vdoc")).get()).get(),
                                             NS("Other"), NSDate::date().get(), true, nullptr));
    drain();
    EXPECT_EQ(delegate.versions, 1);
}

// While one coordinated writer holds the item's file, a second writer and the store's rename wait
// on other threads: the file ends whole, as one writer wrote it, and the item at its final name.
TEST_F(FileItemPresenterTest, TwoWritersAndARenameLeaveOneWriterWholeContentAtTheFinalName) {
    // The texts differ in letter and length, so a mixture, a half-written file or a long text's
    // tail behind a short one equals neither.
    const std::string first(300000, 'a');
    const std::string second(200000, 'b');
    std::atomic<bool> firstInside{false};
    std::atomic<bool> othersAsked{false};
    auto write = [&](const std::string& text, bool waitHalfway) {
        auto coordinator = make<NSFileCoordinator>(nullptr);
        // Both writers ask for the old name, but write to the URL the accessor is given, which is
        // the one coordination grants them.
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(urlOf("A.vdoc").get(), 0, nullptr, [&](NSURL* url) {
            std::ofstream out(url->path()->UTF8String(), std::ios::binary | std::ios::trunc);
            out.write(text.data(), std::streamsize(text.size() / 2));
            // Puts the first half on disk, so that for the first writer 150000 of 300000 bytes are
            // there while the others ask for the file.
            out.flush();
            if (waitHalfway) {
                firstInside = true;
                while (!othersAsked)
                    std::this_thread::yield();
                // The others queue up behind this writer meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            out.write(text.data() + text.size() / 2, std::streamsize(text.size() - text.size() / 2));
        });
    };
    std::thread firstWriter([&] { write(first, true); });
    // The rivals start only when the first writer is inside with its file half written; otherwise
    // one of them might get in first and nothing would overlap.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return firstInside.load(); }));
    std::thread secondWriter([&] { write(second, false); });
    bool renamed = false;
    Ref<NSURL> renamedURL;
    // This has to return while the first writer still holds the file, since that writer waits for
    // othersAsked, which is set after the call. The handler runs on the main queue during the spin
    // below.
    store->renameFileItem_baseName_fileType_completionQueue_handler(item.get(), NS("B"), NS("com.example.vdoc"),
                                                                    NSOperationQueue::mainQueue(), [&](NSURL* url, NSError*) {
                                                                        renamed = true;
                                                                        renamedURL = url;
                                                                    });
    othersAsked = true;
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return renamed; }));
    // The second writer may still be at work when the rename is reported, so both threads are
    // joined before the files are read.
    firstWriter.join();
    secondWriter.join();
    drain();

    ASSERT_TRUE(renamedURL);
    EXPECT_TRUE(item->fileURL()->isEqual(urlOf("B.vdoc").get()));
    EXPECT_EQ(baseName(item->displayedFileURL()), "B.vdoc");
    // Either order of the waiting two is right. If the second writer goes first, B.vdoc holds its
    // 200000 bytes; if the rename goes first, B.vdoc keeps the 300000 of the first writer.
    std::string renamedText = fileContents(documents + "/B.vdoc");
    EXPECT_TRUE(renamedText == first || renamedText == second) << renamedText.size() << " bytes";
    // A second writer that came after the rename wrote a new file under the old name, whole.
    if (std::filesystem::exists(documents + "/A.vdoc"))
        EXPECT_EQ(fileContents(documents + "/A.vdoc"), second);
}
