/*
 * Runs documents against real files in temporary folders: saving, opening, autosaving, reverting,
 * following moves and showing conflicts. The operations answer through completion handlers while
 * the main loop runs, so finishes spins the loop and turns the answer into a bool. One subclass
 * keeps its contents as a string, the other as a map of parts written out as a folder, and the
 * tests compare these with what is on disk. Readers and writers from elsewhere work on a second
 * thread through file coordinators, while the main loop stays free for the document's side of the
 * exchange. Documents that were opened are closed again before their test ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/TestSupport/FollowingPresenter.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/TestSupport/PlainTextContents.h"
#include "platform/UIKit/UIDocument.h"

namespace {

// Gives an empty string for a file that cannot be opened, so a missing file and an empty one look
// the same to the caller.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A document of plain text, noting the errors it was asked to handle.
class TextDocument : public UIDocument {
public:
    using UIDocument::UIDocument;
    Ref<NSObject> contentsForType_error(NSString*, Ref<NSError>* outError) override {
        // The code is one the failed-save test looks for again, to show that a subclass's own
        // error reaches handleError unchanged. A refusal writes through outError without a check,
        // so the caller must supply it.
        if (refuseContents) {
            *outError = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, 1234, nullptr);
            return nullptr;
        }
        return vorn_test::plainTextContents(text);
    }
    bool loadFromContents_ofType_error(NSObject* contents, NSString*, Ref<NSError>*) override {
        vorn_test::readPlainTextContents(contents, text);
        // Counts loads so that a test can tell a revert from a document that was left alone.
        ++loads;
        return true;
    }
    void handleError_userInteractionPermitted(NSError* error, bool permitted) override {
        // Kept in a counted reference, since the error is examined after the save has finished.
        // The base class still does its own handling afterwards.
        handledErrors.emplace_back(error);
        UIDocument::handleError_userInteractionPermitted(error, permitted);
    }

    std::string text;
    int loads = 0;
    bool refuseContents = false;
    std::vector<Ref<NSError>> handledErrors;
};

// A package document: a folder of named parts.
class PackageDocument : public UIDocument {
public:
    using UIDocument::UIDocument;
    Ref<NSObject> contentsForType_error(NSString*, Ref<NSError>*) override {
        auto children = NSMutableDictionary::dictionary();
        // Each map entry becomes one regular file inside the folder wrapper: {"a.txt", "first"} is
        // a five-byte file named a.txt.
        for (const auto& [name, text] : parts)
            children->setObject_forKey(
                NSFileWrapper::initRegularFileWithContents(NSData::dataWithBytes_length(text.data(), NSUInteger(text.size())).get()).get(),
                NSString::stringWithUTF8String(name).get());
        return NSFileWrapper::initDirectoryWithFileWrappers(children.get());
    }
    bool loadFromContents_ofType_error(NSObject* contents, NSString*, Ref<NSError>*) override {
        auto* wrapper = cast<NSFileWrapper>(contents);
        // Loading replaces the parts, so one that is no longer in the folder does not survive from
        // an earlier load.
        parts.clear();
        Ref<NSArray> names = wrapper->fileWrappers()->allKeys();
        for (NSUInteger i = 0; i < names->count(); ++i) {
            auto* name = cast<NSString>(names->objectAtIndex(i));
            NSData* data = cast<NSFileWrapper>(wrapper->fileWrappers()->objectForKey(name))->regularFileContents();
            // The length is passed along because the bytes carry no terminating zero.
            parts[name->UTF8String()] = std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
        }
        return true;
    }
    std::map<std::string, std::string> parts;
};

// Runs the main loop until the document's handler has reported.
bool finishes(const std::function<void(UIDocument::CompletionHandler)>& operation) {
    // Empty until the handler runs, which keeps "answered false" apart from "not answered". An
    // operation that never answers fails the test here and counts as unsuccessful.
    std::optional<bool> outcome;
    operation([&](bool success) { outcome = success; });
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return outcome.has_value(); })) << "no answer";
    return outcome.value_or(false);
}

// Another part of the process writes the file, as a worker would.
void writeFromAnotherCoordinator(NSURL* url, NSUInteger options, const std::function<void(NSURL*)>& writer) {
    std::atomic<bool> done{false};
    std::thread other([&] {
        // A coordinator made without a presenter leaves none out, so the document under test hears
        // of this write. The writer runs on the second thread, and what it shares with the test
        // must allow for that.
        make<NSFileCoordinator>(nullptr)->coordinateWritingItemAtURL_options_error_byAccessor(url, options, nullptr, writer);
        done = true;
    });
    // Joining at once would stop the main loop, and with it whatever the document has to do there
    // before the write can go ahead. The join comes when the work is already done.
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return done.load(); }));
    other.join();
}

}  // namespace

TEST(UIDocument, CreatesOpensSavesAndClosesItsFileCountingChangesThroughTokens) {
    vorn_test::TemporaryFolder folder("document");
    Ref<NSURL> url = folder.url("Shopping list.txt");
    auto document = make<TextDocument>(url.get());
    EXPECT_EQ(document->localizedName()->UTF8String(), "Shopping list");
    EXPECT_EQ(document->fileType()->UTF8String(), "public.plain-text");
    EXPECT_EQ(document->documentState(), UIDocumentStateClosed);

    document->text = "eggs";
    ASSERT_TRUE(finishes([&](auto done) { document->saveToURL_forSaveOperation_completionHandler(url.get(), UIDocumentSaveForCreating, done); }));
    EXPECT_EQ(fileText(folder.path("Shopping list.txt")), "eggs");
    // Saved, not opened: the document stays closed.
    EXPECT_EQ(document->documentState(), UIDocumentStateClosed);

    auto reader = make<TextDocument>(url.get());
    std::vector<UIDocumentState> states;
    auto observer = make<NSObject>();
    // Passing the reader as the object keeps out notifications from the other document on the same
    // file.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer.get(), [&](NSNotification*) { states.push_back(reader->documentState()); },
        UIDocumentStateChangedNotification, reader.get());
    ASSERT_TRUE(finishes([&](auto done) { reader->openWithCompletionHandler(done); }));
    EXPECT_EQ(reader->text, "eggs");
    EXPECT_EQ(reader->documentState(), UIDocumentStateNormal);
    struct stat status;
    ASSERT_EQ(stat(folder.path("Shopping list.txt").c_str(), &status), 0);
    // Seconds since 1970 held in a double near 1.7e9 are about 2.4e-7 apart, too coarse for whole
    // nanoseconds, hence a tolerance instead of equality.
    EXPECT_NEAR(reader->fileModificationDate()->timeIntervalSince1970(), double(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec * 1e-9, 1e-6);

    // A change made while a save is under way is still unsaved once that save is done.
    reader->text = "eggs, milk";
    reader->updateChangeCount(UIDocumentChangeDone);
    EXPECT_TRUE(reader->hasUnsavedChanges());
    std::optional<bool> saved;
    // The save accounts for the one change made so far. The next line adds a second before the
    // main loop has run, so the finished save may clear the first and must leave the second.
    reader->saveToURL_forSaveOperation_completionHandler(url.get(), UIDocumentSaveForOverwriting, [&](bool ok) { saved = ok; });
    reader->updateChangeCount(UIDocumentChangeDone);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_TRUE(reader->hasUnsavedChanges());
    // One change is left over from the save, and taking it back brings the count to zero with no
    // further write.
    reader->updateChangeCount(UIDocumentChangeUndone);
    EXPECT_FALSE(reader->hasUnsavedChanges());
    reader->updateChangeCount(UIDocumentChangeDone);
    // Clearing forgets the change without saving; the file keeps what the last save wrote.
    reader->updateChangeCount(UIDocumentChangeCleared);
    EXPECT_FALSE(reader->hasUnsavedChanges());

    reader->text = "eggs, milk, bread";
    reader->updateChangeCount(UIDocumentChangeDone);
    // No save is asked for here: closing has to write the pending change itself before it answers.
    ASSERT_TRUE(finishes([&](auto done) { reader->closeWithCompletionHandler(done); }));
    EXPECT_EQ(reader->documentState(), UIDocumentStateClosed);
    EXPECT_EQ(fileText(folder.path("Shopping list.txt")), "eggs, milk, bread");
    // Opening registered the reader as a file presenter, and closing must take it off the list
    // again. The first document was never opened and must not be there either.
    EXPECT_TRUE(NSFileCoordinator::filePresenters().empty());
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
    // Exactly two entries: the edits and saves in between changed the count of unsaved changes but
    // not the state.
    EXPECT_EQ(states, (std::vector<UIDocumentState>{UIDocumentStateNormal, UIDocumentStateClosed}));
}

TEST(UIDocument, AFailedSaveKeepsTheFileOnDiskReachesHandleErrorAndIsNeverReportedAsSuccess) {
    vorn_test::TemporaryFolder folder("failed-save");
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before a
    // document looks at it.
    std::ofstream(folder.path("kept.txt")) << "old";
    struct Case {
        const char* name;
        const char* file;
        UIDocumentSaveOperation operation;
        bool refuseContents;
        NSInteger code;
    };
    // Three stages at which a save can fail: the operation forbids an existing target, the
    // target's folder is missing, or there are no contents to write. Each row names the code that
    // must arrive at handleError.
    const Case cases[] = {
        {"creating over an existing file", "kept.txt", UIDocumentSaveForCreating, false, NSFileWriteFileExistsError},
        {"into a folder that is not there", "missing/new.txt", UIDocumentSaveForOverwriting, false, NSFileWriteUnknownError},
        {"contents the subclass could not make", "kept.txt", UIDocumentSaveForOverwriting, true, 1234},
    };
    for (const Case& c : cases) {
        // A new document for each row, so the error list and the state start out empty of earlier
        // failures.
        auto document = make<TextDocument>(folder.url(c.file).get());
        document->text = "new";
        document->refuseContents = c.refuseContents;
        EXPECT_FALSE(finishes([&](auto done) {
            document->saveToURL_forSaveOperation_completionHandler(folder.url(c.file).get(), c.operation, done);
        })) << c.name;
        ASSERT_EQ(document->handledErrors.size(), 1u) << c.name;
        EXPECT_EQ(document->handledErrors[0]->code(), c.code) << c.name;
        // Tested as a bit, because the document was never opened and its closed state may be set
        // at the same time.
        EXPECT_TRUE(document->documentState() & UIDocumentStateSavingError) << c.name;
        EXPECT_EQ(fileText(folder.path("kept.txt")), "old") << c.name;
    }
    // Only the file itself ever appears in the folder: no temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
        names.push_back(entry.path().filename().string());
    // This also shows that the failed save to missing/new.txt did not create the folder.
    EXPECT_EQ(names, std::vector<std::string>{"kept.txt"});

    // The next save that succeeds clears the saving error.
    auto document = make<TextDocument>(folder.url("kept.txt").get());
    document->refuseContents = true;
    EXPECT_FALSE(finishes([&](auto done) { document->saveToURL_forSaveOperation_completionHandler(folder.url("kept.txt").get(), UIDocumentSaveForOverwriting, done); }));
    document->refuseContents = false;
    document->text = "new";
    EXPECT_TRUE(finishes([&](auto done) { document->saveToURL_forSaveOperation_completionHandler(folder.url("kept.txt").get(), UIDocumentSaveForOverwriting, done); }));
    EXPECT_FALSE(document->documentState() & UIDocumentStateSavingError);
    EXPECT_EQ(fileText(folder.path("kept.txt")), "new");
}

TEST(UIDocument, UnsavedChangesAndUndoManagerChangesAreSavedOnTheClock) {
    // Autosaving goes by this clock, so the test moves time itself instead of waiting out the
    // delay.
    VirtualClock clock(1000);
    vorn_test::TemporaryFolder folder("autosave");
    std::ofstream(folder.path("notes.txt")) << "one";
    auto document = make<TextDocument>(folder.url("notes.txt").get());
    ASSERT_TRUE(finishes([&](auto done) { document->openWithCompletionHandler(done); }));

    NSUndoManager* undo = document->undoManager();
    // Each step registers its opposite, as an edit does.
    std::function<void(NSObject*)> step = [&](NSObject* target) { undo->registerUndoWithTarget_handler(target, step); };
    undo->beginUndoGrouping();
    step(document.get());
    document->text = "two";
    undo->endUndoGrouping();
    EXPECT_TRUE(document->hasUnsavedChanges());
    // One second short of the delay nothing may be written yet. The condition below is never true,
    // so the loop simply runs for a short while and gives a save that came too early the chance to
    // show.
    clock.advance(UIDocument::autosaveDelay - 1);
    vorn_test::spinRunLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(fileText(folder.path("notes.txt")), "one");
    clock.advance(1);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return !document->hasUnsavedChanges(); }));
    EXPECT_EQ(fileText(folder.path("notes.txt")), "two");

    // Undoing counts back: undone to the saved state, nothing is left to save.
    undo->undo();
    EXPECT_TRUE(document->hasUnsavedChanges());
    undo->redo();
    EXPECT_FALSE(document->hasUnsavedChanges());
    ASSERT_TRUE(finishes([&](auto done) { document->closeWithCompletionHandler(done); }));
}

TEST(UIDocument, FollowsWhatOthersDoToItsFile) {
    vorn_test::TemporaryFolder folder("presented");
    std::ofstream(folder.path("doc.txt")) << "mine";
    auto document = make<TextDocument>(folder.url("doc.txt").get());
    ASSERT_TRUE(finishes([&](auto done) { document->openWithCompletionHandler(done); }));

    // A writer elsewhere: editing is disabled while it writes, and the document reverts to what it wrote.
    std::atomic<bool> disabledDuringWrite{false};
    writeFromAnotherCoordinator(folder.url("doc.txt").get(), 0, [&](NSURL* url) {
        // Read on the writer's thread while the write is held, hence the atomic flag.
        disabledDuringWrite = (document->documentState() & UIDocumentStateEditingDisabled) != 0;
        std::ofstream(url->path()->UTF8String()) << "theirs";
    });
    EXPECT_TRUE(disabledDuringWrite);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return document->text == "theirs"; }));
    // Waited for separately, since the new text and the return to normal editing need not arrive
    // in the same turn of the loop.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return document->documentState() == UIDocumentStateNormal; }));

    // A move elsewhere: the document follows the file.
    writeFromAnotherCoordinator(folder.url("doc.txt").get(), NSFileCoordinatorWritingForMoving, [&](NSURL* url) {
        Ref<NSURL> destination = folder.url("renamed.txt");
        std::filesystem::rename(url->path()->UTF8String(), destination->path()->UTF8String());
        // Renaming through the file system tells no presenter anything; this call is what passes
        // the new place on to the document.
        make<NSFileCoordinator>(nullptr)->itemAtURL_didMoveToURL(url, destination.get());
    });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return document->fileURL()->path()->UTF8String() == folder.path("renamed.txt"); }));

    // A reader elsewhere sees the unsaved changes: the document saves them first.
    document->text = "unsaved";
    document->updateChangeCount(UIDocumentChangeDone);
    std::string seen;
    std::atomic<bool> read{false};
    std::thread other([&] {
        make<NSFileCoordinator>(nullptr)->coordinateReadingItemAtURL_options_error_byAccessor(
            folder.url("renamed.txt").get(), 0, nullptr, [&](NSURL* url) { seen = fileText(url->path()->UTF8String()); });
        read = true;
    });
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return read.load(); }));
    // The join comes before seen is read, because seen is a plain string filled in by the other
    // thread.
    other.join();
    EXPECT_EQ(seen, "unsaved");
    // One load from opening and one from the revert to "theirs". The move, the document's own save
    // and the coordinated read must not cause another.
    EXPECT_EQ(document->loads, 2);
    ASSERT_TRUE(finishes([&](auto done) { document->closeWithCompletionHandler(done); }));
}

namespace {

// A set, since the order in which a directory is listed is not specified.
std::set<std::string> namesIn(const vorn_test::TemporaryFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// While the document saves on its own, another thread writes the file and renames it through
// the other presenter: a save that began before the rename writes where the file went, so the
// folder holds one file, whole, and the document follows it.
TEST(UIDocument, ASaveOverlappingAnotherThreadsWriteAndRenameFollowsTheFile) {
    vorn_test::TemporaryFolder folder("two-presenters");
    // Long and uniform, so that a cut-off or mixed file cannot pass for either side's whole text.
    const std::string theirs(64 * 1024, 't');
    std::ofstream(folder.path("doc.txt")) << "first";
    auto document = make<TextDocument>(folder.url("doc.txt").get());
    ASSERT_TRUE(finishes([&](auto done) { document->openWithCompletionHandler(done); }));
    vorn_test::FollowingPresenter item(folder.url("doc.txt").get());
    NSFileCoordinator::addFilePresenter(&item);

    std::atomic<bool> renaming{false}, saveBegun{false}, finished{false};
    std::thread other([&] {
        // Coordinating in the name of item keeps it from being consulted about its own thread's
        // writes, while the document still is.
        make<NSFileCoordinator>(&item)->coordinateWritingItemAtURL_options_error_byAccessor(
            folder.url("doc.txt").get(), 0, nullptr,
            [&](NSURL* url) { std::ofstream(url->path()->UTF8String()) << theirs; });
        Ref<NSURL> renamed = folder.url("renamed.txt");
        // The source is asked of the presenter at this moment, not taken from the old name. Both
        // places are claimed in one request, so the rename happens with source and destination
        // held together.
        make<NSFileCoordinator>(&item)->coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
            item.presentedItemURL().get(), NSFileCoordinatorWritingForMoving, renamed.get(), NSFileCoordinatorWritingForReplacing,
            nullptr, [&](NSURL* from, NSURL* to) {
                // The document's save starts while the file is held, and waits for it.
                renaming = true;
                // Waits at least 500 steps of a millisecond at most, so a save that never begins
                // makes the test fail instead of hanging. The further 20 milliseconds let the save
                // get as far as waiting for the file.
                for (int i = 0; i < 500 && !saveBegun; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                std::filesystem::rename(from->path()->UTF8String(), to->path()->UTF8String());
                make<NSFileCoordinator>(&item)->itemAtURL_didMoveToURL(from, to);
            });
        finished = true;
    });
    // An edit saved while the writer works, and one whose save begins while the rename holds the file.
    std::vector<bool> saves;
    int edits = 0;
    auto editAndSave = [&] {
        // Numbering the edits makes the last text recognisable: two calls end with "mine, edit 2".
        document->text = "mine, edit " + std::to_string(++edits);
        document->updateChangeCount(UIDocumentChangeDone);
        document->autosaveWithCompletionHandler([&](bool saved) { saves.push_back(saved); });
    };
    editAndSave();
    bool renameBegun = vorn_test::spinRunLoopUntil([&] { return renaming.load(); });
    // When the rename never began, the second edit is left out; the failure is reported below,
    // after the thread has been joined.
    if (renameBegun) {
        editAndSave();
        saveBegun = true;
    }
    bool allAnswered = vorn_test::spinRunLoopUntil([&] { return finished && saves.size() == size_t(edits); });
    // Joined before the assertion: a failing ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the whole program.
    other.join();
    ASSERT_TRUE(renameBegun && allAnswered);
    EXPECT_EQ(saves, std::vector<bool>(size_t(edits), true));

    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return document->fileURL()->isEqual(folder.url("renamed.txt").get()); }));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"renamed.txt"}) << "a save made the old name again";
    std::string text = fileText(folder.path("renamed.txt"));
    // Which write lands last is left open. Either text is accepted if it is whole; a blend of the
    // two is not.
    EXPECT_TRUE(text == theirs || text == document->text) << text.size() << " bytes";
    ASSERT_TRUE(finishes([&](auto done) { document->closeWithCompletionHandler(done); }));
    // The list was given the address of a local, so it must let go before item is destroyed.
    NSFileCoordinator::removeFilePresenter(&item);
}

TEST(UIDocument, APackageDocumentReplacesItsWholeFolder) {
    vorn_test::TemporaryFolder folder("package");
    Ref<NSURL> url = folder.url("Plan.package");
    auto document = make<PackageDocument>(url.get());
    document->parts = {{"a.txt", "first"}, {"old.txt", "gone soon"}};
    ASSERT_TRUE(finishes([&](auto done) { document->saveToURL_forSaveOperation_completionHandler(url.get(), UIDocumentSaveForCreating, done); }));
    // Changes one part, adds one and drops old.txt, so writing the new parts into the existing
    // folder without removing anything would show up as a leftover.
    document->parts = {{"a.txt", "second"}, {"b.txt", "new"}};
    ASSERT_TRUE(finishes([&](auto done) { document->saveToURL_forSaveOperation_completionHandler(url.get(), UIDocumentSaveForOverwriting, done); }));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Plan.package"});

    // A second document reads the parts back, so the comparison rests on what is on disk and not
    // on the first one's memory.
    auto reopened = make<PackageDocument>(url.get());
    ASSERT_TRUE(finishes([&](auto done) { reopened->openWithCompletionHandler(done); }));
    EXPECT_EQ(reopened->parts, (std::map<std::string, std::string>{{"a.txt", "second"}, {"b.txt", "new"}}));
    ASSERT_TRUE(finishes([&](auto done) { reopened->closeWithCompletionHandler(done); }));
}

TEST(UIDocument, IsInConflictWhileAConflictVersionWaitsToBeResolved) {
    vorn_test::TemporaryFolder folder("conflict");
    vorn_test::ScopedEnvironment environment;
    // Set before the document opens and the version is added, so that what is kept under
    // VORNIX_HOME lands in the temporary folder.
    environment.set("VORNIX_HOME", folder.path("home").c_str());
    std::ofstream(folder.path("doc.txt")) << "mine";
    std::ofstream(folder.path("theirs.txt")) << "theirs";
    auto document = make<TextDocument>(folder.url("doc.txt").get());
    ASSERT_TRUE(finishes([&](auto done) { document->openWithCompletionHandler(done); }));
    // Added while the document is open: it has to notice the conflict by itself, without being
    // opened again.
    Ref<NSFileVersion> version =
        FileVersionStore::addVersion(folder.url("doc.txt").get(), folder.url("theirs.txt").get(), NS("Phone"), nullptr, true, nullptr);
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return (document->documentState() & UIDocumentStateInConflict) != 0; }));
    version->setResolved(true);
    // Compared as a whole and not by the conflict bit, so resolving must leave no other state
    // behind either.
    ASSERT_TRUE(vorn_test::spinRunLoopUntil([&] { return document->documentState() == UIDocumentStateNormal; }));
    ASSERT_TRUE(finishes([&](auto done) { document->closeWithCompletionHandler(done); }));
}
