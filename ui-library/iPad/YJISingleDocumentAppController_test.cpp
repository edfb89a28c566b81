/*
 * Runs the single-document controller against real files and checks what it shows, what is on
 * disk, the stored launch action and the alerts. Opening, closing and renaming finish later, so
 * the tests wait with settleUntil for a condition and then call finishWork before they look. Tests
 * that are not about the samples first set the default saying that these were copied, so launch
 * starts at the picker. An ignoredInteraction count of 0 at the end of a step shows that each
 * begin met its end.
 */
#include "ui-library/iPad/YJISingleDocumentAppController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-library/iPad/TestSupport/SingleDocumentFixture.h"
#include "ui-library/iPad/YJIDocumentPickerFileItemView.h"
#include "ui-library/iPad/YJIMainViewController.h"

VORN_DEFINE_CLASS(TestSingleDocumentAppController, YJISingleDocumentAppController)

namespace vorn_test {
namespace {

namespace fs = std::filesystem;

// The time is set after the write, which would otherwise stamp the file with the present. The
// fixed default keeps the files' ages the same from run to run.
void writeText(const std::string& path, const std::string& text, time_t modified = 1700000000) {
    document_store_test::writeFile(path, text);
    document_store_test::setModificationTime(path, modified);
}

// A file that cannot be opened reads as an empty string, so tests that care whether it exists
// check that separately.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SingleDocumentTest : public SingleDocumentFixture {
protected:
    // Looked up by URL at each call, so no test holds on to an item from an earlier state of the
    // store.
    TQSDocumentStoreFileItem* item(const std::string& name) {
        return controller->documentStore()->fileItemWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentPath(name))).get());
    }
    // Opens the document as a tap on its tile does, and waits until its screen shows.
    void tapOpen(const std::string& name) {
        controller->documentPicker_openTappedFileItem(controller->documentPicker(), item(name));
        // Both conditions are needed: the controller sets its document before the transition
        // brings in the document's screen.
        ASSERT_TRUE(settleUntil([&] { return openDocumentName() == name && shownController() == controller->document()->viewController().get(); }));
        finishWork();
    }
    // Closes with the animation type and waits for the handler's answer.
    bool close(NSInteger animation) {
        // Empty until the handler answers, which tells a close that was refused from one that
        // never reported back. The handler writes to this local, so the wait below must come
        // before the return.
        std::optional<bool> closed;
        controller->closeDocumentWithAnimationType_completionHandler(animation, [&](bool done) { closed = done; });
        EXPECT_TRUE(settleUntil([&] { return closed.has_value(); }));
        finishWork();
        // If no answer came, the wait has already failed the test and this reports false.
        return closed.value_or(false);
    }
};

// Launch

TEST_F(SingleDocumentTest, FirstLaunchCopiesTheSamplesOnceWithWelcomeNewestAndOpensIt) {
    // Both older than the test clock's now; Notes the newer of the two.
    writeText(samples.path("Welcome.txt"), "hello", 900000000);
    // Welcome is the older source, at 900000000 against 950000000. If the copies kept these times,
    // the check that Welcome is newest would fail.
    writeText(samples.path("Notes.txt"), "notes", 950000000);
    launch();

    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Notes.txt", "Welcome.txt"}));
    EXPECT_GT(fs::last_write_time(documentPath("Welcome.txt")), fs::last_write_time(documentPath("Notes.txt")));
    EXPECT_EQ(openDocumentName(), "Welcome.txt");
    EXPECT_EQ(controller->documentTitleLabel()->text()->UTF8String(), std::string("Welcome"));
    // The default is what stops a second copy, as the relaunch below shows.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey(YJISampleDocumentsCopiedDefaultKey));
    EXPECT_EQ(launchAction().at(0), "open");
    EXPECT_EQ(ignoredInteraction(), 0u);

    // The next launch copies nothing, even with the copies gone.
    EXPECT_TRUE(close(YJIDocumentAnimationTypeCrossDissolve));
    // Notes is removed so that a repeated copy would be seen: it would bring the file back.
    fs::remove(documentPath("Notes.txt"));
    relaunch();
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Welcome.txt"}));
}

TEST_F(SingleDocumentTest, WithoutTheWelcomeAnswerTheSamplesAreCopiedAndThePickerShows) {
    writeText(samples.path("Welcome.txt"), "hello");
    // The test controller declines to open the welcome document; the samples must still be copied.
    controller->opensWelcome = false;
    launch();
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Welcome.txt"}));
    EXPECT_EQ(controller->document(), nullptr);
    EXPECT_EQ(shownController(), controller->documentPicker());
}

TEST_F(SingleDocumentTest, TheStoredLaunchActionIsFollowedOnceAndRemoved) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    writeText(documentPath("Plan.txt"), "plan");
    // The action stores URLs as absolute strings, so the expected value is built the same way.
    const std::string planURL = NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentPath("Plan.txt")))->absoluteString()->UTF8String();
    // An empty opened name means that the picker should show. The cases are a good action, an
    // unknown verb, a file that does not exist and an action without its URL.
    struct Case {
        std::vector<std::string> action;
        std::string opened;
    } cases[] = {
        {{"open", planURL}, "Plan.txt"},
        {{"show", planURL}, ""},
        {{"open", "file:///nowhere/Gone.txt"}, ""},
        {{"open"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.front() + " " + (c.action.size() > 1 ? c.action[1] : ""));
        Ref<NSMutableArray> action = NSMutableArray::array();
        for (const std::string& part : c.action)
            action->addObject(NSString::stringWithUTF8String(part).get());
        // Stored before the relaunch, as an earlier run would have left it.
        controller->setLaunchAction(action.get());
        relaunch();
        EXPECT_EQ(openDocumentName(), c.opened);
        if (c.opened.empty()) {
            EXPECT_EQ(shownController(), controller->documentPicker());
            // Only a two-entry action is taken away; the others are left as they were read.
            if (c.action.size() == 2)
                EXPECT_TRUE(launchAction().empty());
        } else {
            // The stored action is there again because opening the document recorded it anew.
            EXPECT_EQ(launchAction(), (std::vector<std::string>{"open", planURL}));
            EXPECT_TRUE(close(YJIDocumentAnimationTypeCrossDissolve));
        }
        EXPECT_EQ(ignoredInteraction(), 0u);
        // The action with one entry is still stored at this point, so it is cleared before the
        // next case.
        controller->setLaunchAction(nullptr);
    }
}

TEST_F(SingleDocumentTest, ALaunchURLOpensItsDocumentAndSkipsTheSamples) {
    writeText(samples.path("Welcome.txt"), "hello");
    writeText(documentPath("Given.txt"), "given");
    // The URL is given to the launch itself, so its document takes the place of the samples.
    launch(NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentPath("Given.txt"))).get());
    EXPECT_EQ(openDocumentName(), "Given.txt");
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Given.txt"}));
    // The default stays unset: the samples were skipped for this launch, not marked as copied.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(YJISampleDocumentsCopiedDefaultKey));
}

// Handed-over files

TEST_F(SingleDocumentTest, HandedOverFilesAreImportedOneByOneAndARefusedOneStaysInTheInbox) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    // This URL arrives before launch. It must be accepted without upsetting the imports that
    // follow.
    Ref<NSURL> early = NSURL::fileURLWithPath(NS("/tmp/before-launch.txt"));
    EXPECT_TRUE(controller->application_openURL_sourceApplication_annotation(application.get(), early.get(), nullptr, nullptr));
    launch();
    fs::create_directories(documentsFolder() / "Inbox");
    writeText(documentPath("Inbox/Letter.txt"), "dear");
    writeText(documentPath("Inbox/Picture.png"), "not a document");
    // Drops the alerts raised so far, so the count at the end covers the two handed-over files
    // alone.
    takeAlerts();
    // The file that will be refused comes first, to show that it does not hold up the one behind
    // it.
    for (const char* name : {"Inbox/Picture.png", "Inbox/Letter.txt"})
        EXPECT_TRUE(controller->application_openURL_sourceApplication_annotation(
            application.get(), NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentPath(name))).get(), nullptr, nullptr));

    ASSERT_TRUE(settleUntil([&] { return openDocumentName() == "Letter.txt"; }));
    finishWork();
    // Inbox remains because the refused picture is still in it, while the letter has moved up
    // beside it.
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Inbox/", "Letter.txt"}));
    EXPECT_TRUE(fs::exists(documentPath("Inbox/Picture.png")));
    EXPECT_FALSE(fs::exists(documentPath("Inbox/Letter.txt")));
    EXPECT_EQ(readText(documentPath("Letter.txt")), "dear");
    // One alert for two files: the picture was refused and the letter went through silently.
    EXPECT_EQ(takeAlerts().size(), 1u);
    EXPECT_EQ(ignoredInteraction(), 0u);
}

TEST_F(SingleDocumentTest, LeavingForTheBackgroundOrEndingRecordsWhatIsOpen) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    writeText(documentPath("One.txt"), "one");
    launch();
    // An outdated action. With no document open, ending the app must remove it rather than leave
    // it for the next launch.
    controller->setLaunchAction(NSArray::arrayWithObjects({id(NS("open")), id(NS("file:///elsewhere.txt"))}).get());
    controller->applicationWillTerminate(application.get());
    EXPECT_TRUE(launchAction().empty());

    tapOpen("One.txt");
    // Opening has already recorded the document. Clearing that shows that going to the background
    // writes the action itself.
    controller->setLaunchAction(nullptr);
    controller->applicationDidEnterBackground(application.get());
    const std::string oneURL = controller->document()->fileURL()->absoluteString()->UTF8String();
    EXPECT_EQ(launchAction(), (std::vector<std::string>{"open", oneURL}));
    // Sent twice after a single move to the background, to show that an extra call neither closes
    // the document nor upsets the touch count.
    controller->applicationWillEnterForeground(application.get());
    controller->applicationWillEnterForeground(application.get());
    finishWork();
    EXPECT_EQ(openDocumentName(), "One.txt");
    EXPECT_EQ(ignoredInteraction(), 0u);
}

// Opening and closing

TEST_F(SingleDocumentTest, ATappedDocumentZoomsOpenAndClosesBackIntoThePicker) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    writeText(documentPath("One.txt"), "one", 1700000000);
    writeText(documentPath("Two.txt"), "two", 1700000100);
    launch();
    ASSERT_EQ(shownController(), controller->documentPicker());

    tapOpen("One.txt");
    EXPECT_EQ(controller->documentTitleLabel()->text()->UTF8String(), std::string("One"));
    // The button follows the open document, which is set up while the load finishes.
    EXPECT_EQ(controller->undoBarButtonItem()->undoManager(), controller->document()->undoManager());
    EXPECT_EQ(ignoredInteraction(), 0u);

    // Tapping another closes this one first.
    YJIDocument* first = controller->document();
    // The controller drops the first document when the second opens; this reference keeps it alive
    // so that its state can be read.
    Ref<YJIDocument> kept = first;
    tapOpen("Two.txt");
    // The old document must really be closed, not merely replaced on screen.
    EXPECT_TRUE(kept->documentState() & UIDocumentStateClosed);

    EXPECT_TRUE(close(YJIDocumentAnimationTypeZoom));
    EXPECT_EQ(controller->document(), nullptr);
    EXPECT_EQ(shownController(), controller->documentPicker());
    // A good close removes the action, so the next launch would start at the picker.
    EXPECT_TRUE(launchAction().empty());
    EXPECT_EQ(ignoredInteraction(), 0u);

    // Closing with nothing open puts the picker in place and answers at once.
    EXPECT_TRUE(close(YJIDocumentAnimationTypeZoom));
}

TEST_F(SingleDocumentTest, AnUnknownAnimationTypeBehavesAsTheCrossDissolve) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    writeText(documentPath("One.txt"), "one");
    launch();
    // 7 is neither of the named types, so it takes the branch for everything that is not a zoom:
    // the indicator goes in the main view and the screen dissolves in. Were no transition run, its
    // completion would not run either and touches would stay ignored.
    controller->_openDocument_animation_showActivityIndicator(item("One.txt"), 7, true);
    ASSERT_TRUE(settleUntil([&] { return controller->document() && shownController() == controller->document()->viewController().get(); }));
    finishWork();
    EXPECT_EQ(ignoredInteraction(), 0u);
    // The close has the same two branches and is checked with the same value.
    EXPECT_TRUE(close(7));
    EXPECT_EQ(shownController(), controller->documentPicker());
    EXPECT_EQ(ignoredInteraction(), 0u);
}

TEST_F(SingleDocumentTest, ACloseWhoseLastSaveFailsLeavesTheDocumentOnScreen) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    writeText(documentPath("One.txt"), "one");
    launch();
    tapOpen("One.txt");
    auto* document = static_cast<TestTextDocument*>(controller->document());
    document->edit("changed");
    // Marks the document as changed, so that closing it has something to save.
    document->updateChangeCount(UIDocumentChangeDone);
    // Makes that save fail, which is what turns the close down.
    document->refuseContents = true;
    takeAlerts();

    EXPECT_FALSE(close(YJIDocumentAnimationTypeZoom));
    EXPECT_EQ(controller->document(), document);
    // After a failed close everything is as before it: the document, its screen, its launch action
    // and its undo manager.
    EXPECT_EQ(shownController(), document->viewController().get());
    EXPECT_EQ(launchAction().at(0), "open");
    EXPECT_EQ(controller->undoBarButtonItem()->undoManager(), document->undoManager());
    EXPECT_EQ(ignoredInteraction(), 0u);
    // The file still has its old text, so the change lives in the open document alone.
    EXPECT_EQ(readText(documentPath("One.txt")), "one");

    // The same edit is saved by the second close, which shows that the failed one did not lose it.
    document->refuseContents = false;
    EXPECT_TRUE(close(YJIDocumentAnimationTypeZoom));
    EXPECT_EQ(readText(documentPath("One.txt")), "changed");
    // The failed save was told once, by the document.
    EXPECT_EQ(takeAlerts().size(), 1u);
}

TEST_F(SingleDocumentTest, ClosingLetsAnOpenUndoGroupCloseFirst) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    writeText(documentPath("One.txt"), "one");
    launch();
    tapOpen("One.txt");
    auto* document = static_cast<TestTextDocument*>(controller->document());
    // The edit opens the event's undo group, which the end of the run loop's pass closes.
    document->edit("grouped");
    // Without an open group the test would prove nothing about waiting for it, so it stops here.
    ASSERT_GT(document->undoManager()->groupingLevel(), 0);
    EXPECT_TRUE(close(YJIDocumentAnimationTypeCrossDissolve));
    // The grouped edit reached the file, so the close came after the group had ended.
    EXPECT_EQ(readText(documentPath("One.txt")), "grouped");
}

// Conflicts

TEST_F(SingleDocumentTest, AConflictOnTheOpenDocumentClosesItIntoTheConflictScreenAndCancellingLeavesThePicker) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    writeText(documentPath("One.txt"), "one");
    // The competing version is kept outside the documents folder, where the picker would otherwise
    // list it as a document of its own.
    vorn_test::TemporaryFolder elsewhere("conflict-elsewhere");
    writeText(elsewhere.path("One.txt"), "theirs");
    launch();
    tapOpen("One.txt");

    Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentPath("One.txt")));
    ASSERT_TRUE(FileVersionStore::addVersion(url.get(), NSURL::fileURLWithPath(NSString::stringWithUTF8String(elsewhere.path("One.txt"))).get(),
                                             NS("Studio Desktop"), NSDate::date().get(), true, nullptr));
    // Waits for the screen and for the document to be gone, since the close and the presentation
    // are separate steps.
    ASSERT_TRUE(settleUntil([&] { return controller->conflictResolutionViewController() && !controller->document(); }));
    YJIDocumentConflictResolutionViewController* screen = controller->conflictResolutionViewController();
    EXPECT_EQ(controller->mainViewController()->modalViewController(), screen);
    EXPECT_EQ(screen->delegate(), controller.get());
    // The two are the current file and the version added above.
    EXPECT_EQ(screen->fileVersions()->count(), 2u);
    EXPECT_EQ(ignoredInteraction(), 0u);

    // Cancelling picks no version, so the file must keep its own text.
    screen->cancel_(nullptr);
    ASSERT_TRUE(settleUntil([&] { return !controller->conflictResolutionViewController(); }));
    EXPECT_FALSE(controller->mainViewController()->modalViewController());
    EXPECT_EQ(shownController(), controller->documentPicker());
    EXPECT_EQ(readText(documentPath("One.txt")), "one");
}

// Creating

TEST_F(SingleDocumentTest, CreatingReportsTheSavesOwnErrorAndLeavesNothingBehind) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    launch();
    takeAlerts();
    // Creates a document and waits for the answer. The error is held in a reference because it is
    // read after the handler has returned.
    auto create = [&](const std::string& name) {
        std::optional<std::pair<bool, Ref<NSError>>> answer;
        controller->createNewDocumentAtURL_completionHandler(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(documentPath(name))).get(),
            [&](bool success, NSError* error) { answer = std::make_pair(success, Ref<NSError>(error)); });
        EXPECT_TRUE(settleUntil([&] { return answer.has_value(); }));
        // Without an answer the wait fails the test, and this result reads as a failure with no
        // error.
        return answer.value_or(std::make_pair(false, Ref<NSError>()));
    };

    auto [created, noError] = create("New.txt");
    EXPECT_TRUE(created) << (noError ? toPropertyList(noError.get())->description()->UTF8String() : "");
    EXPECT_EQ(noError, nullptr);
    EXPECT_TRUE(fs::exists(documentPath("New.txt")));

    // The class object is shared, so this setting lasts until it is put back below.
    TestTextDocumentClass::shared()->refuseNewContents = true;
    auto [failed, error] = create("Broken.txt");
    EXPECT_FALSE(failed);
    ASSERT_NE(error, nullptr);
    // The error must be the one from the save, not a cancellation that would hide the reason.
    EXPECT_FALSE(causedByUserCancelling(error.get()));
    EXPECT_EQ(error->code(), NSFileWriteUnknownError);
    // A failed creation must not leave an empty or partial file at the URL.
    EXPECT_FALSE(fs::exists(documentPath("Broken.txt")));

    // Another's file at the URL stays as it was.
    TestTextDocumentClass::shared()->refuseNewContents = false;
    // Written by the test, not created through the controller, so it stands for a file that was
    // already there.
    writeText(documentPath("Taken.txt"), "mine");
    auto [overwrote, takenError] = create("Taken.txt");
    EXPECT_FALSE(overwrote);
    EXPECT_NE(takenError, nullptr);
    EXPECT_EQ(readText(documentPath("Taken.txt")), "mine");
    // Failures here go to the completion handler alone; alerts are left to the caller.
    EXPECT_TRUE(takeAlerts().empty());
}

// Toolbar, undo and the title

TEST_F(SingleDocumentTest, UndoAndRedoFollowTheOpenDocument) {
    NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
    writeText(documentPath("One.txt"), "one");
    launch();
    // No document is open yet, so there is nothing to undo.
    EXPECT_FALSE(controller->canPerformAction_withSender("undo:", nullptr));
    tapOpen("One.txt");
    auto* document = static_cast<TestTextDocument*>(controller->document());
    // An explicit group closes at once, so undo is available without waiting for the run loop to
    // end the event's own group.
    document->undoManager()->beginUndoGrouping();
    document->edit("two");
    document->undoManager()->endUndoGrouping();
    EXPECT_TRUE(controller->canPerformAction_withSender("undo:", nullptr));
    EXPECT_FALSE(controller->canPerformAction_withSender("redo:", nullptr));
    // An action other than undo and redo is allowed.
    EXPECT_TRUE(controller->canPerformAction_withSender("copy:", nullptr));
    controller->undo(nullptr);
    EXPECT_EQ(document->text, "one");
    EXPECT_TRUE(controller->canPerformAction_withSender("redo:", nullptr));
    controller->redo(nullptr);
    EXPECT_EQ(document->text, "two");

    controller->_showInspector(nullptr);
    // The test controller records the item it was asked to show the inspector from.
    ASSERT_EQ(controller->inspectorItems.size(), 1u);
    EXPECT_EQ(controller->inspectorItems[0].get(), controller->infoBarButtonItem());
}

// Starts with Plan open and its title in a toolbar. Other is there as the name that is already
// taken.
class TitleTest : public SingleDocumentTest {
protected:
    TitleTest() {
        NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
        writeText(documentPath("Plan.txt"), "plan");
        writeText(documentPath("Other.txt"), "other");
        launch();
        tapOpen("Plan.txt");
        // The title sits in the document screen's toolbar, which swaps its views.
        toolbar->setItems(NSArray::arrayWithObjects({id(controller->documentTitleToolbarItem())}).get());
        // The toolbar is put in the window so that the title field can become first responder.
        window->addSubview(toolbar.get());
        window->layoutIfNeeded();
    }
    // Takes the toolbar out of the fixture's window, which still exists while this destructor
    // runs.
    ~TitleTest() override { toolbar->removeFromSuperview(); }
    // Members are initialized before the constructor body, so the toolbar is ready when the body
    // uses it.
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 20, 768, 44));
    UITextField* field() { return controller->documentTitleTextField(); }
    // Goes through the double-tap handler, so the swap to the field, the shield and the starting
    // text are all set up as for a user.
    void startEditing() {
        controller->_handleTitleDoubleTapGesture(nullptr);
        ASSERT_EQ(controller->documentTitleToolbarItem()->customView(), field());
        ASSERT_TRUE(field()->isEditing());
        EXPECT_EQ(field()->text()->UTF8String(), std::string("Plan"));
    }
    void type(const std::string& text) {
        // Setting the text directly skips the delegate's check, while insertText goes through it
        // as typing does. The field is emptied one way and filled the other.
        field()->setText(NS(""));
        field()->insertText(NSString::stringWithUTF8String(text).get());
    }
    void finishEditing() {
        controller->textFieldShouldReturn(field());
        // A rename keeps the field editing and touches ignored until its result arrives, so both
        // are waited for. The outcome is not checked here; each test asserts its own.
        settleUntil([&] { return !field()->isEditing() && ignoredInteraction() == 0; });
        finishWork();
    }
};

TEST_F(TitleTest, ASlashCannotBeTyped) {
    startEditing();
    type("a/b");
    // The whole insertion is refused, not just the slash, so the field stays empty.
    EXPECT_EQ(field()->text()->UTF8String(), std::string(""));
    EXPECT_FALSE(controller->textField_shouldChangeCharactersInRange_replacementString(field(), NSMakeRange(0, 0), NS("x/")));
    EXPECT_TRUE(controller->textField_shouldChangeCharactersInRange_replacementString(field(), NSMakeRange(0, 0), NS("x")));
}

TEST_F(TitleTest, ANewNameRenamesTheFileAndTheTitleFollows) {
    startEditing();
    // The shield is up while editing and must be gone once the edit has ended.
    EXPECT_NE(controller->shieldView(), nullptr);
    type("Schedule");
    finishEditing();
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Other.txt", "Schedule.txt"}));
    EXPECT_EQ(controller->documentTitleLabel()->text()->UTF8String(), std::string("Schedule"));
    // The label is back in the toolbar in place of the field.
    EXPECT_EQ(controller->documentTitleToolbarItem()->customView(), controller->documentTitleLabel());
    EXPECT_EQ(controller->shieldView(), nullptr);
    EXPECT_EQ(ignoredInteraction(), 0u);

    // The renamed document closes into its tile, and says nothing of a rename of its own.
    takeAlerts();
    // An edit after the rename shows where the document now saves: the text must reach
    // Schedule.txt.
    static_cast<TestTextDocument*>(controller->document())->edit("renamed plan");
    controller->document()->updateChangeCount(UIDocumentChangeDone);
    EXPECT_TRUE(close(YJIDocumentAnimationTypeZoom));
    EXPECT_EQ(readText(documentPath("Schedule.txt")), "renamed plan");
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(TitleTest, TheSameNameAnEmptyNameOrDisabledEditingRenameNothing) {
    // Each case fails a different condition for renaming: the name is unchanged, it is empty, or
    // editing is disabled. Elsewhere is a usable new name, so nothing but the disabled editing
    // stops it.
    struct Case {
        const char* typed;
        bool disableEditing;
    } cases[] = {{"Plan", false}, {"", false}, {"Elsewhere", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        startEditing();
        type(c.typed);
        if (c.disableEditing)
            controller->document()->disableEditing();
        finishEditing();
        // Enabled again so that the document is left as it was found.
        if (c.disableEditing)
            controller->document()->enableEditing();
        EXPECT_EQ(documentNames(), (std::vector<std::string>{"Other.txt", "Plan.txt"}));
        // The title still shows the old name, so the typed text was dropped along with the edit.
        EXPECT_EQ(controller->documentTitleLabel()->text()->UTF8String(), std::string("Plan"));
        EXPECT_FALSE(field()->isEditing());
    }
}

TEST_F(TitleTest, ATakenNameKeepsTheFieldEditing) {
    startEditing();
    type("Other");
    takeAlerts();
    // finishEditing is not used, since it waits for the edit to end and here the edit must go on.
    controller->textFieldShouldReturn(field());
    // The touch count returns to 0 when the rename has been answered.
    settleUntil([&] { return ignoredInteraction() == 0; });
    finishWork();
    EXPECT_TRUE(field()->isEditing());
    // The label was set to Other while the rename ran and has been put back.
    EXPECT_EQ(controller->documentTitleLabel()->text()->UTF8String(), std::string("Plan"));
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Other.txt", "Plan.txt"}));
    EXPECT_EQ(takeAlerts().size(), 1u);

    // Another name goes through from the same edit.
    type("Third");
    // The second attempt works because the taken name cleared the mark of an attempted rename. Had
    // it stayed set, the edit would end here with the file still called Plan.
    finishEditing();
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Other.txt", "Third.txt"}));
}

}  // namespace
}  // namespace vorn_test
