/*
 * Drives a document through opening, editing, saving, moving, deletion, reverting and closing, and
 * checks the outcome on disk, in its state and in the alerts on screen. The fixture writes a small
 * text file, wraps it in a file item and hands the document to the app controller. Calls that take
 * a completion handler are started inside a helper that waits for the handler and passes on its
 * answer. Work the document puts off needs passes of the main loop or a step of the host's clock
 * first, so the tests turn the loop or advance time before they look at alerts.
 */
#include "ui-library/iPad/YJIDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIAlertView.h"
#include "ui-library/iPad/TestSupport/TextDocument.h"

VORN_DEFINE_CLASS(TestTextViewController, UIViewController)
VORN_DEFINE_CLASS(TestTextDocument, YJIDocument)
VORN_DEFINE_CLASS(TestTextDocumentClass, YJIDocumentClass)
VORN_DEFINE_CLASS(TestDocumentAppController, TestFrameAppController)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool testDocumentAppControllerRegistered = [] {
    // Binds C++ methods to selector names as a side effect of initializing the static, so it
    // happens before a test body runs. The && chain stops at the first registration that yields
    // false, leaving the later selectors unbound. As usual for selectors, a colon stands for an
    // argument.
    Class* cls = TestDocumentAppController::classObject();
    return registerMethod<&TestDocumentAppController::mainViewControllerByName>(cls, "mainViewController") &&
           registerMethod<&TestDocumentAppController::windowByName>(cls, "window") &&
           registerMethod<&TestDocumentAppController::undoBarButtonItemByName>(cls, "undoBarButtonItem") &&
           registerMethod<&TestDocumentAppController::documentDidDisableEnditing>(cls, "documentDidDisableEnditing:") &&
           registerMethod<&TestDocumentAppController::closeDocumentWithAnimationType_completionHandler>(
               cls, "closeDocumentWithAnimationType:completionHandler:") &&
           registerMethod<&TestDocumentAppController::closeDocumentAndStartConflictResolution>(
               cls, "_closeDocumentAndStartConflictResolutionWithCompletionHandler:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace vorn_test {
namespace {

// A file that can't be opened reads as an empty string instead of failing, so this can be polled
// while the file doesn't exist yet.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives null when the attributes can't be read; the reason is dropped, since no error is asked
// for.
Ref<NSDate> modificationDate(NSURL* url) {
    Ref<NSDictionary> attributes = NSFileManager::defaultManager()->attributesOfItemAtPath_error(url->path(), nullptr);
    return attributes ? cast<NSDate>(attributes->objectForKey(NSFileModificationDate)) : nullptr;
}

// The item is made without a store and takes the date the file has on disk right now, so the file
// has to be written before this is called. A failed init is recorded against the test, but the
// item is still returned.
Ref<TQSDocumentStoreFileItem> fileItemFor(NSURL* url) {
    auto item = make<TQSDocumentStoreFileItem>();
    EXPECT_TRUE(item->initWithDocumentStore_fileURL_date(nullptr, url, modificationDate(url).get()));
    return item;
}

// The line break is part of the title: alerts are matched by the whole string.
const std::string deletedTitle = "Document Deleted in\nAnother Location";

// The alert on screen with the title.
UIAlertView* alertTitled(const std::string& title) {
    // Without an alert window the search runs over an empty array and ends in null. Otherwise the
    // first alert whose title matches exactly is returned.
    UIWindow* window = vorn_uikit::AlertPresenter::shared().window();
    Ref<NSArray> subviews = window ? window->subviews() : NSArray::array();
    for (NSObject* object : *subviews)
        if (auto* alert = cast<UIAlertView>(object); alert && alert->title()->UTF8String() == title)
            return alert;
    return nullptr;
}

bool alertShows(const std::string& title) { return alertTitled(title) != nullptr; }

// Answers false when no such alert is up, so a test can carry the failure along in a bool instead
// of dereferencing null.
bool tapAlertButton(const std::string& title, NSInteger index) {
    UIAlertView* alert = alertTitled(title);
    if (!alert)
        return false;
    // What a tap on the button does.
    alert->delegate()->alertView_clickedButtonAtIndex(alert, index);
    // Dismissed without animation, and after the delegate has been called with the alert.
    alert->dismissWithClickedButtonIndex_animated(index, false);
    return true;
}

class DocumentTest : public DocumentFixture {
protected:
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // item reads the file's date on the next line.
    DocumentTest() {
        std::ofstream(folder.path("Notes.txt")) << "first";
        item = fileItemFor(folder.url("Notes.txt").get());
        document = make<TestTextDocument>(item.get(), nullptr);
        controller->openDocument = document.get();
    }
    // A test may end with the document open or already closed, so the state bit decides whether a
    // close is due. The item is invalidated last, because closing still uses it for the previews
    // and their notice.
    ~DocumentTest() override {
        if (!(document->documentState() & UIDocumentStateClosed))
            finishes([&](auto done) { document->closeWithCompletionHandler(done); });
        item->_invalidate();
    }
    // The assertion returns from open() alone. After a failed open the calling test goes on, with
    // the failure recorded.
    void open() { ASSERT_TRUE(finishes([&](auto done) { document->openWithCompletionHandler(done); })); }
    // One pass of the main loop, with an event to handle: the end of an event.
    static void endEvent() {
        // The empty block gives the pass something to handle. With a limit in the distant past the
        // pass doesn't wait: it handles what is ready and returns.
        dispatch_async(dispatch_get_main_queue(), [] {});
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
    }
    // Work that queues more work needs a further pass for every link of the chain; five passes
    // cover a short chain.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            endEvent();
    }

    // Members are destroyed in reverse order, so the folder outlives the item and the document
    // that refer to files in it. Keep it declared first.
    TemporaryFolder folder{"document"};
    Ref<TQSDocumentStoreFileItem> item;
    Ref<TestTextDocument> document;
};

// Undo

using DocumentUndo = DocumentTest;

// Two edits made in two events of one gesture come back in one undo, whether the inspector
// ended the gesture first or the undo ends it.
TEST_F(DocumentUndo, TwoEditsOfOneGestureUndoAsOneStep) {
    // Both rounds run the same edits; they differ in whether the notification closes the group
    // before the undo. The end of the loop body restores the file and the document for the next
    // round.
    for (bool endedByInspector : {true, false}) {
        SCOPED_TRACE(endedByInspector ? "ended by the inspector" : "ended by the undo");
        open();
        TestTextViewController* view = document->textViewController();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->document, document.get());
        document->edit("second");
        endEvent();
        EXPECT_TRUE(document->hasUndoGroupOpen());
        // The level is still 2 after the event has ended, so the groups the first edit opened are
        // still open and "third" lands in them along with "second".
        EXPECT_EQ(document->undoManager()->groupingLevel(), 2);
        document->edit("third");
        endEvent();
        if (endedByInspector) {
            NSNotificationCenter::defaultCenter()->postNotificationName_object(
                YJIInspectorDidEndChangingInspectedObjectsNotificationName, nullptr);
            // The document lets go of its group as soon as the notification is posted, but the
            // undo manager's level is checked at 0 only after one more event has ended.
            EXPECT_FALSE(document->hasUndoGroupOpen());
            endEvent();
            EXPECT_EQ(document->undoManager()->groupingLevel(), 0);
        }
        // In the second round the group is still open here, so the undo has to end it first. One
        // call goes from "third" past "second" to "first", and nothing is left to undo, which
        // shows both edits were a single step.
        document->undo(nullptr);
        EXPECT_EQ(document->text, "first");
        EXPECT_FALSE(document->undoManager()->canUndo());
        // The list ends in willClose although the document itself is closed further down: by now
        // this view controller has been told to go.
        EXPECT_EQ(view->calls, (std::vector<std::string>{"didOpen", "willClose"}));
        // Redo is one step as well, from "first" straight to "third".
        document->redo(nullptr);
        EXPECT_EQ(document->text, "third");
        // The undo item follows what can be undone.
        document->updateChangeCount(UIDocumentChangeDone);
        EXPECT_TRUE(controller->undoItem->isEnabled());
        ASSERT_TRUE(finishes([&](auto done) { document->closeWithCompletionHandler(done); }));
        EXPECT_EQ(fileText(folder.path("Notes.txt")), "third");
        // The close saved "third", so the file goes back to "first" and a new document replaces
        // the closed one. Without this the next round's undo would end at the wrong text.
        std::ofstream(folder.path("Notes.txt")) << "first";
        document = make<TestTextDocument>(item.get(), nullptr);
        controller->openDocument = document.get();
    }
}

// View state

using DocumentViewState = DocumentTest;

// View state is counted apart from edits: a change makes the document unsaved without adding an
// undo step. The count travels in the save's token, which tells a finished save which changes it
// covered.
TEST_F(DocumentViewState, ChangesCountAsUnsavedUntilASaveCoversThem) {
    document->viewStateChanged();
    EXPECT_FALSE(document->hasUnsavedChanges()) << "a closed document counts nothing";
    open();
    document->viewStateChanged();
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_FALSE(document->undoManager()->canUndo());
    Ref<NSDictionary> token = cast<NSDictionary>(document->changeCountTokenForSaveOperation(UIDocumentSaveForOverwriting).get());
    ASSERT_NE(token, nullptr);
    // Two changes were reported, but the one made before opening wasn't counted, so the token
    // holds 1.
    EXPECT_EQ(cast<NSNumber>(token->objectForKey(NS("viewStateChangeCount")))->unsignedIntValue(), 1u);
    ASSERT_TRUE(finishes([&](auto done) { document->autosaveWithCompletionHandler(done); }));
    EXPECT_FALSE(document->hasUnsavedChanges());
    // A change during the save stays unsaved once the save is done.
    std::optional<bool> saved;
    // This change is made before the save starts, so the save covers it. The next one comes after
    // the save was asked for and before its handler is waited for, and it is the one left unsaved
    // at the end.
    document->viewStateChanged();
    document->saveToURL_forSaveOperation_completionHandler(document->fileURL().get(), UIDocumentSaveForOverwriting,
                                                           [&](bool ok) { saved = ok; });
    document->viewStateChanged();
    // Waits for the handler to answer at all; the optional stays empty until then. Its value isn't
    // checked.
    ASSERT_TRUE(spinRunLoopUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(document->hasUnsavedChanges());
}

// Close

using DocumentClose = DocumentTest;

// Previews are written at a close when the document changed or its previews are missing; never
// for a document without a file item; and the notice goes out in every case.
TEST_F(DocumentClose, WritesPreviewsWhenTheyMayBeStale) {
    // A row with previewsCached set needs withItem as well, because the previews are stored under
    // the date taken from the item.
    struct Case {
        const char* name;
        bool withItem;
        bool previewsCached;
        bool edited;
        int writes;
    };
    const Case cases[] = {
        {"unchanged with both previews", true, true, false, 0},
        {"unchanged without previews", true, false, false, 1},
        {"changed with both previews", true, true, true, 1},
        {"no file item", false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = std::string(c.name) + ".txt";
        // The file is named after the case, so the cases don't share a file or its previews.
        std::ofstream(folder.path(name)) << "text";
        Ref<NSURL> url = folder.url(name);
        Ref<TQSDocumentStoreFileItem> caseItem = c.withItem ? fileItemFor(url.get()) : nullptr;
        Ref<TestTextDocument> caseDocument =
            c.withItem ? make<TestTextDocument>(caseItem.get(), nullptr) : make<TestTextDocument>(url.get());
        ASSERT_TRUE(finishes([&](auto done) { caseDocument->openWithCompletionHandler(done); }));
        if (c.previewsCached)
            YJIDocumentPreview::cachePreviewImages([&](const YJIDocumentPreview::CacheImage& cacheImage) {
                // Both orientations are stored, under the date the item got from the file, so the
                // close finds neither of them missing.
                for (bool landscape : {true, false})
                    cacheImage(TestTextDocumentClass::picture(landscape, "x").get(),
                               YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(url.get(), caseItem->date().get(),
                                                                                                landscape)
                                   .get());
            });
        if (c.edited) {
            // The edit changes the text, and the change count is then raised explicitly so that
            // the document counts as changed when it closes.
            caseDocument->edit("edited");
            caseDocument->updateChangeCount(UIDocumentChangeDone);
        }
        // The counter lives in the shared class object and keeps running from case to case, so the
        // difference is compared rather than the total.
        int before = TestTextDocumentClass::shared()->previewWrites;
        int notices = 0;
        auto observer = make<NSObject>();
        // No sender is given, so notices from any object are counted. In the case without an item
        // the notice's object is expected to be null, like caseItem.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer.get(), [&](NSNotification* note) {
                EXPECT_EQ(note->object(), caseItem.get());
                ++notices;
            },
            YJIDocumentPreviewsUpdatedForFileItemNotification, nullptr);
        ASSERT_TRUE(finishes([&](auto done) { caseDocument->closeWithCompletionHandler(done); }));
        // The block refers to this round's locals, so the observer has to be gone before they are.
        NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
        EXPECT_EQ(TestTextDocumentClass::shared()->previewWrites - before, c.writes);
        EXPECT_EQ(notices, 1);
        if (c.writes) {
            // The item takes the date of what was saved, and the previews are under it.
            EXPECT_TRUE(caseItem->date()->isEqual(caseDocument->fileModificationDate().get()));
            EXPECT_TRUE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(url.get(), caseItem->date().get(), false));
        }
        if (caseItem)
            caseItem->_invalidate();
    }
}

// A close whose last save fails does not let the edits go: the close answers false, the error
// is handled, and the document stays open with its changes.
TEST_F(DocumentClose, AFailedFinalSaveKeepsTheDocumentOpenAndChanged) {
    // The refusal is switched on for the first close alone and off again right after, so that the
    // second close can write the text.
    open();
    document->edit("unsaved words");
    document->updateChangeCount(UIDocumentChangeDone);
    document->refuseContents = true;
    bool closed = finishes([&](auto done) { document->closeWithCompletionHandler(done); });
    document->refuseContents = false;
    EXPECT_FALSE(closed);
    EXPECT_FALSE(document->documentState() & UIDocumentStateClosed);
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_EQ(document->handledErrors.size(), 1u);
    // The failed close must also have given back any background task it began, or the count would
    // not be 0.
    EXPECT_EQ(UIApplication_BackgroundTasks::backgroundTaskCount(application.get()), 0u);
    // The alert comes up with a delay, so the clock is moved on before the alerts are taken.
    host.advance(0.5);
    EXPECT_EQ(takeAlerts().size(), 1u);
    // Once the document can be written the close saves the edits.
    ASSERT_TRUE(finishes([&](auto done) { document->closeWithCompletionHandler(done); }));
    EXPECT_EQ(fileText(folder.path("Notes.txt")), "unsaved words");
}

// Moves and alerts

using DocumentMoves = DocumentTest;

// The limit is five seconds after the user's own rename: at 4.9 the move is skipped with a log
// line, at 5.0 the alert is shown. The document's URL follows the move in both cases.
TEST_F(DocumentMoves, AMoveShowsWhatChangedUnlessTheUserJustRenamedIt) {
    std::filesystem::create_directories(folder.path("Trips.folder"));
    struct Case {
        const char* from;
        const char* to;
        NSTimeInterval sinceLocalRename;
        const char* alert;  // "" for none
    };
    // The alert gives the new name without its extension, and names the folder when a .folder
    // directory is entered or left. The last row goes to another directory and expects the bare
    // prefix.
    const Case cases[] = {
        {"Notes.txt", "Renamed.txt", 4.9, ""},
        {"Notes.txt", "Renamed.txt", 5.0, "Document Updated: Renamed to Renamed."},
        {"Notes.txt", "Trips.folder/Notes.txt", 100, "Document Updated: Moved to folder Trips.folder."},
        {"Trips.folder/Notes.txt", "Notes.txt", 100, "Document Updated: Moved out of folder Trips.folder."},
        {"Notes.txt", "Elsewhere/Notes.txt", 100, "Document Updated: "},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // The document is at the case's start, moved there by a rename of the user's own.
        document->_willBeRenamedLocally();
        // Announces the move without touching the disk. It comes right after the local rename,
        // well inside the five seconds, so it raises no alert that could be mistaken for the
        // case's own.
        document->presentedItemDidMoveToURL(folder.url(c.from).get());
        host.advance(c.sinceLocalRename);
        // Capturing starts after the move into place, so the "too soon" line found below can come
        // only from the move under test.
        testing::internal::CaptureStderr();
        document->presentedItemDidMoveToURL(folder.url(c.to).get());
        std::string log = testing::internal::GetCapturedStderr();
        settle();
        std::vector<std::string> alerts = takeAlerts();
        if (*c.alert) {
            EXPECT_EQ(alerts, std::vector<std::string>{c.alert});
        } else {
            EXPECT_TRUE(alerts.empty());
            EXPECT_NE(log.find("skip -- too soon"), std::string::npos);
        }
        EXPECT_EQ(document->fileURL()->path()->UTF8String(), folder.path(c.to));
    }
}

// Deletion by another process

using DocumentDeletion = DocumentTest;

// While the user decides, saves succeed without writing and keep the changes counted; "Keep"
// writes the document back where it was, whole.
TEST_F(DocumentDeletion, KeepRecreatesTheFileWithEverything) {
    // The deletion runs on a second thread because its coordinated write blocks until the document
    // has answered, and the answer needs the main loop turning here.
    open();
    document->edit("kept words");
    document->updateChangeCount(UIDocumentChangeDone);
    Ref<NSURL> url = folder.url("Notes.txt");
    // Written by the deleting thread and polled by this one, hence atomic. It turns true once the
    // coordinated write has returned.
    std::atomic<bool> deleted{false};
    std::thread other([&] {
        make<NSFileCoordinator>(nullptr)->coordinateWritingItemAtURL_options_error_byAccessor(
            url.get(), NSFileCoordinatorWritingForDeleting, nullptr,
            [](NSURL* target) { std::filesystem::remove(target->path()->UTF8String()); });
        deleted = true;
    });
    // The deleting writer waits for the user's answer.
    bool asked = spinRunLoopUntil([&] { return document->accommodatingDeletion() && alertShows(deletedTitle); });
    if (asked) {
        // An edit made while the question is on screen must be in the recreated file too.
        document->edit("kept words, and more");
        document->updateChangeCount(UIDocumentChangeDone);
    }
    // Results are gathered in bools and asserted after the join. An assertion that returned
    // earlier would destroy a thread that is still joinable, which ends the whole program.
    bool saved = asked && finishes([&](auto done) { document->autosaveWithCompletionHandler(done); });
    // Index 1 is the button that keeps the document.
    bool kept = asked && tapAlertButton(deletedTitle, 1);
    // Waits by turning the main loop, since a plain join would block the thread the writer's
    // answer depends on.
    bool finished = spinRunLoopUntil([&] { return deleted.load(); });
    other.join();
    ASSERT_TRUE(asked && saved && kept && finished);
    EXPECT_TRUE(document->hasUnsavedChanges()) << "a save that wrote nothing covers nothing";
    // Editing comes back after the deleting writer; the file is made again.
    ASSERT_TRUE(spinRunLoopUntil([&] { return fileText(folder.path("Notes.txt")) == "kept words, and more"; }));
    settle();
    // Keeping the document must also end the deletion state and let touches through again.
    EXPECT_FALSE(document->accommodatingDeletion());
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
}

// Revert and errors

using DocumentRevert = DocumentTest;

TEST_F(DocumentRevert, AnUnreachableFileClosesTheDocumentAndTheHandlerHearsFalse) {
    open();
    // Removed directly, without file coordination, so the document finds out when the revert tries
    // to read the file.
    std::filesystem::remove(folder.path("Notes.txt"));
    EXPECT_FALSE(finishes([&](auto done) { document->revertToContentsOfURL_completionHandler(document->fileURL().get(), done); }));
    // The close is expected to go through the app controller once, with the cross dissolve.
    EXPECT_EQ(controller->closeAnimationTypes, std::vector<NSInteger>{YJIDocumentCloseAnimationTypeCrossDissolve});
    EXPECT_TRUE(document->documentState() & UIDocumentStateClosed);
}

// A change reported for the file's old place after the file has moved on reverts from where it
// is now: the file is not gone, and the document stays open.
TEST_F(DocumentRevert, ARevertAskedForTheOldPlaceOfAMovedFileReadsItsNewPlace) {
    open();
    // Taken before the move, as the document's own URL changes with it.
    Ref<NSURL> old = document->fileURL();
    std::filesystem::rename(folder.path("Notes.txt"), folder.path("Moved.txt"));
    // Opening the stream for output empties the moved file first, so it holds just the new text,
    // and reading that text proves the new place was read.
    std::ofstream(folder.path("Moved.txt")) << "changed and moved";
    document->presentedItemDidMoveToURL(folder.url("Moved.txt").get());
    EXPECT_TRUE(finishes([&](auto done) { document->revertToContentsOfURL_completionHandler(old.get(), done); }));
    EXPECT_EQ(document->text, "changed and moved");
    EXPECT_FALSE(document->documentState() & UIDocumentStateClosed);
    EXPECT_TRUE(controller->closeAnimationTypes.empty());
    // Lets alerts from the move and the revert come up and takes them unchecked; this test is
    // about the place that is read.
    settle();
    takeAlerts();
}

// The file is rewritten behind the document's back, so the new text can come only from the revert.
// A successful revert also tells the user, with one alert.
TEST_F(DocumentRevert, ARevertReloadsAndRebuildsTheScreen) {
    open();
    std::ofstream(folder.path("Notes.txt")) << "changed elsewhere";
    EXPECT_TRUE(finishes([&](auto done) { document->revertToContentsOfURL_completionHandler(document->fileURL().get(), done); }));
    EXPECT_EQ(document->text, "changed elsewhere");
    settle();
    std::vector<std::string> alerts = takeAlerts();
    // Asserted rather than expected, because the next line indexes the first alert.
    ASSERT_EQ(alerts.size(), 1u);
    // A search backwards from position 0 can match at the very start or not at all, so this tests
    // the prefix and leaves the rest of the message open.
    EXPECT_EQ(alerts[0].rfind("Document Updated: ", 0), 0u);
}

using DocumentErrors = DocumentTest;

TEST_F(DocumentErrors, AMissingFileIsShownAsSuchAndPreviewDocumentsOnlyLog) {
    // The POSIX error sits one level down, inside an error of another domain, so the handler has
    // to look at the underlying error to see that a file is missing. What it shows is a new error
    // that keeps the original one underneath.
    Ref<NSError> posix = NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, ENOENT, nullptr);
    Ref<NSError> wrapped = NSError::errorWithDomain_code_userInfo(
        NS("Test"), 7, NSDictionary::dictionaryWithObject_forKey(posix.get(), NSUnderlyingErrorKey).get());
    document->handleError_userInteractionPermitted(wrapped.get(), true);
    ASSERT_EQ(document->finishedErrors.size(), 1u);
    NSError* shown = document->finishedErrors[0].get();
    EXPECT_EQ(shown->code(), NSFileNoSuchFileError);
    EXPECT_EQ(shown->userInfo()->objectForKey(NSUnderlyingErrorKey), wrapped.get());
    host.advance(0.5);
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"The operation couldn't be completed.: A file is missing or has been deleted."});

    // Two ways to stay silent follow: first interaction isn't permitted, then the document is
    // marked for preview generation, where the error goes to the log even though interaction is
    // permitted.
    document->handleError_userInteractionPermitted(wrapped.get(), false);
    document->setForPreviewGeneration(true);
    testing::internal::CaptureStderr();
    document->handleError_userInteractionPermitted(wrapped.get(), true);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error while generating preview for"), std::string::npos);
    host.advance(0.5);
    EXPECT_TRUE(takeAlerts().empty());
    // One error was shown and two were silent, and all three were finished: handling has to end
    // whether or not an alert appears.
    EXPECT_EQ(document->finishedErrors.size(), 3u);
}

}  // namespace
}  // namespace vorn_test
