#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-library/iPad/TestSupport/PickerFixture.h"
#include "ui-library/iPad/YJIDocumentPreview.h"

// Notes the documents the picker hands over as new.
class CommandsDelegate : public TestPickerDelegate {
    VORN_DECLARE_CLASS(CommandsDelegate)
public:
    // Called through the selector registered at the end of the file. Items pile up over a whole
    // test, so the tests compare running totals rather than the result of one command.
    void openCreatedFileItem(NSObject*, NSObject* item) { created.emplace_back(item); }
    std::vector<Ref<NSObject>> created;
};

// An application controller that notes the conflict resolutions asked of it.
class CommandsAppController : public TestPickerAppController {
    VORN_DECLARE_CLASS(CommandsAppController)
public:
    // Only records the item; no resolution is carried out, so the conflict itself stays as it was.
    void startConflictResolution(NSObject* item) { conflicts.emplace_back(item); }
    std::vector<Ref<NSObject>> conflicts;
};

VORN_DEFINE_CLASS(CommandsDelegate, TestPickerDelegate)
VORN_DEFINE_CLASS(CommandsAppController, TestPickerAppController)

namespace vorn_test {
namespace {

// A store delegate that writes new documents as empty text files, or fails when told to.
class CreatingStoreDelegate : public PickerStoreDelegate {
public:
    // Answers before it returns, in both outcomes: true with a null error, or false with an error.
    void createNewDocumentAtURL_completionHandler(NSURL* url, CreationHandler handler) override {
        if (refuse) {
            handler(false, TQSDocumentStoreMakeError(TQSDocumentStoreCannotAddError).get());
            return;
        }
        // Opening the stream is what creates the file. The temporary stream closes at the end of
        // this statement, so the file is on disk before the handler reports success.
        std::ofstream(url->path()->UTF8String()) << "";
        handler(true, nullptr);
    }
    bool refuse = false;
};

// A file that cannot be opened reads as an empty string, the same as an empty file. Comparing two
// paths therefore proves something only when at least one is known to have text.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PickerCommandsTest : public PickerFixture {
protected:
    // The application's delegate becomes this class's own controller, so that sheets and conflict
    // resolutions can be observed there. It shares the fixture controller's main view controller,
    // in which the picker is shown.
    PickerCommandsTest() {
        setMainViewSize(1024, 748);
        application->setDelegate(app.get());
        app->mainViewController = controller->mainViewController;
        creatingDelegate.newDocumentType = NS("public.plain-text");
    }
    // The body runs before the members are destroyed, and pickerDelegate, declared last, goes
    // first. Detaching the picker here keeps it from pointing at a delegate that is gone. The
    // application comes from the base fixture and outlives app, so its delegate is cleared as
    // well.
    ~PickerCommandsTest() override {
        if (picker) {
            picker->setDelegate(nullptr);
            controller->mainViewController->setInnerViewController(nullptr);
        }
        application->setDelegate(nullptr);
    }

    // Files are written before the store is made over their folder. Doc 1 gets 1699999940 and Doc
    // 3 gets 1699999820, so a higher number means an older document. A count of 0 adds none and
    // shows whatever the test put there itself.
    void showPicker(int count) {
        for (int n = 1; n <= count; ++n)
            addDocument("Doc " + std::to_string(n) + ".txt", 1700000000 - 60 * n);
        store = document_store_test::makeStore(documents.root(), &creatingDelegate);
        picker = make<YJIDocumentPicker>();
        picker->setDelegate(pickerDelegate.get());
        picker->setDocumentStore(store.get());
        controller->mainViewController->setInnerViewController(picker.get());
        settle();
    }
    // The name is a path relative to the documents folder, so a document in a group is reached as
    // "Trip.folder/Plan.txt". Callers that are unsure the store knows the file must check for
    // null.
    TQSDocumentStoreFileItem* item(const std::string& name) { return document_store_test::itemAt(store.get(), documents.path(name)); }
    // Adds to the selection and clears nothing, so a second call counts on the previous command
    // having emptied it. Each name must already be in the store, as the item is used unchecked.
    void select(std::initializer_list<const char*> names) {
        picker->setEditing_animated(true, false);
        for (const char* name : names)
            item(name)->setSelected(true);
    }
    // Looks at the top level only, so documents inside a group are not counted. The sort is needed
    // because directory iteration has no set order and the tests compare whole lists.
    std::vector<std::string> filesInFolder() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(documents.root()))
            if (entry.path().extension() == ".txt")
                names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool ignoring() { return application->isIgnoringInteractionEvents(); }
    YJIActionSheet* sheet() { return app->visibleActionSheet(); }
    // The alert on screen, answered with the button.
    void answerAlert(NSInteger button) {
        // A failed assertion here, or the FAIL below, leaves only this helper; the calling test
        // runs on.
        UIWindow* window = vorn_uikit::AlertPresenter::shared().window();
        ASSERT_NE(window, nullptr);
        Ref<NSArray> subviews = window->subviews();
        for (NSObject* object : *subviews)
            if (auto* alert = cast<UIAlertView>(object)) {
                // As a tap: the delegate hears the click, then the dismissal.
                if (UIAlertViewDelegate* delegate = alert->delegate())
                    delegate->alertView_clickedButtonAtIndex(alert, button);
                alert->dismissWithClickedButtonIndex_animated(button, false);
                return;
            }
        FAIL() << "no alert shown";
    }

    Ref<CommandsAppController> app = make<CommandsAppController>();
    // Declared before the store, which is given its address, so it is destroyed after the
    // fixture's own reference to the store.
    CreatingStoreDelegate creatingDelegate;
    Ref<TQSDocumentStore> store;
    Ref<YJIDocumentPicker> picker;
    Ref<CommandsDelegate> pickerDelegate = make<CommandsDelegate>();
};

TEST_F(PickerCommandsTest, NewDocumentIsHandedOverAndAFailureIsShown) {
    showPicker(1);
    picker->newDocument(nullptr);
    ASSERT_TRUE(settleUntil([&] { return !pickerDelegate->created.empty(); }));
    auto* created = cast<TQSDocumentStoreFileItem>(pickerDelegate->created[0].get());
    EXPECT_TRUE(std::filesystem::exists(created->fileURL()->path()->UTF8String()));
    EXPECT_FALSE(ignoring());
    // Touch blocking is counted, so a command that begins it once more than it ends it would show
    // here.
    EXPECT_EQ(picker->ignoreCounter(), 0u);

    creatingDelegate.refuse = true;
    picker->newDocument(nullptr);
    // A refusal adds nothing to the created list, so there is no new entry to poll for as in the
    // first half.
    settle();
    EXPECT_EQ(pickerDelegate->created.size(), 1u);
    EXPECT_EQ(takeAlerts().size(), 1u) << "the failure is presented";
    EXPECT_FALSE(ignoring()) << "touches come back after a failure too";
    EXPECT_EQ(picker->ignoreCounter(), 0u);
}

TEST_F(PickerCommandsTest, DuplicatesGetFreeNamesAndTheSourcesPreviews) {
    showPicker(3);
    // The source's previews, which the copy must carry.
    TQSDocumentStoreFileItem* source = item("Doc 1.txt");
    // Previews are filed by document URL, date and orientation. That is why the copy is checked
    // below under its own URL and date, and in both orientations.
    YJIDocumentPreview::cachePreviewImages([&](const YJIDocumentPreview::CacheImage& cacheImage) {
        for (bool landscape : {true, false})
            cacheImage(TestTextDocumentClass::picture(landscape, "Doc 1.txt").get(),
                       YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(source->fileURL().get(),
                                                                                         source->date().get(), landscape)
                           .get());
    });
    select({"Doc 1.txt"});
    picker->duplicateDocument(picker->duplicateItem());
    EXPECT_EQ(sheet(), nullptr) << "one document is duplicated without asking";
    ASSERT_TRUE(settleUntil([&] { return filesInFolder().size() == 4; }));
    settle();
    std::vector<std::string> names = filesInFolder();
    // The copy is found by ruling out the three originals, which leaves its exact name open.
    auto added = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return name != "Doc 1.txt" && name != "Doc 2.txt" && name != "Doc 3.txt";
    });
    ASSERT_NE(added, names.end());
    EXPECT_EQ(contentsOf(documents.path(*added)), contentsOf(documents.path("Doc 1.txt")));
    TQSDocumentStoreFileItem* copy = item(*added);
    ASSERT_NE(copy, nullptr);
    bool previewsWritten = false;
    // The copied file can appear before its previews do, so the folder count is not enough; the
    // test waits for this callback before looking for them.
    YJIDocumentPreview::afterAsynchronousPreviewOperation([&] { previewsWritten = true; });
    ASSERT_TRUE(spinRunLoopUntil([&] { return previewsWritten; }));
    for (bool landscape : {true, false})
        EXPECT_TRUE(YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(copy->fileURL().get(), copy->date().get(), landscape));
    EXPECT_FALSE(ignoring());
    EXPECT_EQ(picker->selectedFileItemCount(), 0u);
    EXPECT_FALSE(picker->isEditing());

    // The first copy stays in the folder, so three more bring the count from 4 to 7.
    select({"Doc 1.txt", "Doc 2.txt", "Doc 3.txt"});
    picker->duplicateDocument(picker->duplicateItem());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_STREQ(sheet()->buttonTitleAtIndex(0)->UTF8String().c_str(), "Duplicate 3 Documents");
    EXPECT_EQ(filesInFolder().size(), 4u) << "nothing happens before the button";
    sheet()->dismissWithClickedButtonIndex_animated(0, false);
    ASSERT_TRUE(settleUntil([&] { return filesInFolder().size() == 7; }));
    settle();
    EXPECT_FALSE(ignoring());
    EXPECT_EQ(picker->mainScrollView()->items()->count(), 7u) << "the copies are shown";
}

TEST_F(PickerCommandsTest, ADocumentInAGroupIsDuplicatedAtTheTopLevel) {
    std::filesystem::create_directories(documents.path("Trip.folder"));
    addDocument("Trip.folder/Plan.txt");
    showPicker(0);
    TQSDocumentStoreFileItem* plan = item("Trip.folder/Plan.txt");
    ASSERT_NE(plan, nullptr);
    // Skips the selection and the sheet by calling the step behind them directly.
    picker->_duplicateFileItemsWithoutConfirmation(NSArray::arrayWithObject(plan).get());
    ASSERT_TRUE(settleUntil([&] { return !filesInFolder().empty(); }));
    settle();
    // No "Plan.txt" stands at the top level, yet the copy becomes "Plan 2.txt", because the name
    // inside the group counts as taken too.
    ASSERT_EQ(filesInFolder(), std::vector<std::string>{"Plan 2.txt"}) << "the copy stands beside the group, its name free in the scope";
    EXPECT_EQ(contentsOf(documents.path("Plan 2.txt")), contentsOf(documents.path("Trip.folder/Plan.txt")));
    EXPECT_FALSE(ignoring());
}

TEST_F(PickerCommandsTest, DocumentsThatCannotLeaveAsTheyAreAreRefused) {
    showPicker(0);
    Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents.path("Far.txt")).get());
    // Both items are not downloaded, and only the first is also in conflict. One resolution and
    // one alert in total show that the conflict is looked at first and raises no alert of its own.
    for (bool conflicts : {true, false}) {
        Ref<TestTransferFileItem> far = transferItemFor(url.get(), NSDate::date().get());
        far->state.conflicts = conflicts;
        far->state.downloaded = false;
        EXPECT_FALSE(picker->_checkFileItemIsExportable(far.get())) << conflicts;
    }
    ASSERT_EQ(app->conflicts.size(), 1u) << "a document in conflict goes to resolution";
    settle();
    EXPECT_EQ(takeAlerts(), (std::vector<std::string>{
                                "Cannot Export Item: This item cannot be exported because it is not fully downloaded. Please "
                                "tap the item and wait for it to download before trying again."}));
}

TEST_F(PickerCommandsTest, DeleteWaitsForTheSheetsButton) {
    showPicker(3);
    select({"Doc 1.txt", "Doc 2.txt"});
    picker->deleteDocument(picker->deleteItem());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_STREQ(sheet()->identifier()->UTF8String().c_str(), "com.tarvelworks.TarvelUI.YJIDocumentPicker.DeleteAction");
    EXPECT_STREQ(sheet()->buttonTitleAtIndex(0)->UTF8String().c_str(), "Delete 2 Documents");
    app->dismissActionSheetAndPopover(false);
    settle();
    EXPECT_EQ(filesInFolder().size(), 3u) << "a sheet dismissed without its button deletes nothing";

    // Nothing is selected again here: the dismissed sheet must have left the two documents
    // selected for this second attempt to delete them.
    picker->deleteDocument(picker->deleteItem());
    ASSERT_NE(sheet(), nullptr);
    sheet()->dismissWithClickedButtonIndex_animated(0, false);
    ASSERT_TRUE(settleUntil([&] { return !ignoring(); }));
    settle();
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"Doc 3.txt"}));
    EXPECT_EQ(picker->selectedFileItemCount(), 0u);
    EXPECT_FALSE(picker->isEditing());
    EXPECT_EQ(YJIDocumentPicker::deleteDocumentTitle(1)->UTF8String(), "Delete Document");
}

TEST_F(PickerCommandsTest, AddingATakenNameAsksToReplaceOrRename) {
    showPicker(1);
    TemporaryFolder incoming{"incoming"};
    // Writes the file afresh on every call, so each case starts with one to add whatever became of
    // the last.
    auto incomingFile = [&](const std::string& name, const std::string& text) {
        std::ofstream(incoming.path(name)) << text;
        return NSURL::fileURLWithPath(NSString::stringWithUTF8String(incoming.path(name)));
    };

    picker->addDocumentFromURL(incomingFile("Fresh.txt", "fresh").get());
    ASSERT_TRUE(settleUntil([&] { return pickerDelegate->created.size() == 1; }));
    EXPECT_EQ(contentsOf(documents.path("Fresh.txt")), "fresh") << "a free name is added at once and opened";
    EXPECT_EQ(picker->replaceDocumentAlert(), nullptr);

    // The cases build on each other in this order. Cancel leaves two files, Rename adds "Doc
    // 2.txt", and Replace keeps those three names but changes the text of "Doc 1.txt", which until
    // then holds its own name.
    const struct {
        NSInteger button;
        std::vector<std::string> files;
        std::string doc1;
    } cases[] = {
        {YJIReplaceDocumentAlertDelegate::Cancel, {"Doc 1.txt", "Fresh.txt"}, "Doc 1.txt"},
        {YJIReplaceDocumentAlertDelegate::Rename, {"Doc 1.txt", "Doc 2.txt", "Fresh.txt"}, "Doc 1.txt"},
        {YJIReplaceDocumentAlertDelegate::Replace, {"Doc 1.txt", "Doc 2.txt", "Fresh.txt"}, "incoming"},
    };
    for (const auto& c : cases) {
        picker->addDocumentFromURL(incomingFile("Doc 1.txt", "incoming").get());
        ASSERT_NE(picker->replaceDocumentAlert(), nullptr) << c.button;
        answerAlert(c.button);
        EXPECT_EQ(picker->replaceDocumentAlert(), nullptr) << "released whatever the answer";
        settle();
        EXPECT_TRUE(settleUntil([&] { return !ignoring(); })) << c.button;
        EXPECT_EQ(filesInFolder(), c.files) << c.button;
        EXPECT_EQ(contentsOf(documents.path("Doc 1.txt")), c.doc1) << c.button;
    }
    // Fresh, Rename and Replace give one each; Cancel gives none.
    EXPECT_EQ(pickerDelegate->created.size(), 3u) << "the renamed and the replacing document are opened";
}

TEST_F(PickerCommandsTest, AFailedCloudMoveShowsTheConflictAlertOrItsError) {
    showPicker(1);
    // The store's error sits under a Cocoa error, so the conflict can be recognised only by
    // looking at the underlying error. Both errors are held in references because the table below
    // keeps bare pointers.
    Ref<NSError> conflict = NSError::errorWithDomain_code_userInfo(
        NSCocoaErrorDomain, 4,
        NSDictionary::dictionaryWithObject_forKey(TQSDocumentStoreMakeError(TQSDocumentStoreUnresolvedConflictsError).get(),
                                                  NSUnderlyingErrorKey)
            .get());
    Ref<NSError> other = TQSDocumentStoreMakeError(TQSDocumentStoreNotDownloadedError);
    // An empty alertTitle with failed set means that one alert must appear under some title other
    // than the conflict's; without failed it means no alert at all.
    const struct {
        const char* what;
        NSError* error;
        bool failed;
        std::string alertTitle;
    } cases[] = {
        {"moved", nullptr, false, ""},
        {"conflict underneath", conflict.get(), true, "Cannot Move Out of iCloud"},
        {"another failure", other.get(), true, ""},
    };
    for (const auto& c : cases) {
        select({"Doc 1.txt"});
        // Stands in for the block on touches that is in force when a move ends; the finishing call
        // has to lift it.
        application->beginIgnoringInteractionEvents();
        picker->_finishCloudMoveOfFileItem_toCloud_error(c.failed ? item("Doc 1.txt") : nullptr, false, c.error);
        EXPECT_FALSE(ignoring()) << c.what;
        EXPECT_EQ(picker->selectedFileItemCount(), 0u) << c.what;
        settle();
        std::vector<std::string> alerts;
        // Titles are read from the window without removing the alerts, since the conflict alert
        // must still be up to be answered. The window may be null, which counts as no alerts.
        UIWindow* window = vorn_uikit::AlertPresenter::shared().window();
        Ref<NSArray> subviews = window ? window->subviews() : NSArray::array();
        for (NSObject* object : *subviews)
            if (auto* alert = cast<UIAlertView>(object))
                alerts.push_back(alert->title()->UTF8String());
        if (!c.failed) {
            EXPECT_TRUE(alerts.empty()) << c.what;
        } else if (!c.alertTitle.empty()) {
            EXPECT_EQ(alerts, std::vector<std::string>{c.alertTitle}) << c.what;
            answerAlert(1);
            EXPECT_EQ(app->conflicts.size(), 1u) << "Resolve Now starts the resolution";
        } else {
            ASSERT_EQ(alerts.size(), 1u) << c.what;
            EXPECT_NE(alerts[0], "Cannot Move Out of iCloud") << c.what;
        }
        // Clears what is left so that the next case counts only its own alerts.
        takeAlerts();
    }
}

}  // namespace
}  // namespace vorn_test


// Ties the two recording methods to their selectors during static initialisation, ahead of the
// tests. The strings must match the selectors sent, and the second registration runs only if the
// first returns true.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool commandsTestRegistered =
    registerMethod<&CommandsDelegate::openCreatedFileItem>(CommandsDelegate::classObject(),
                                                                      "documentPicker:openCreatedFileItem:") &&
    registerMethod<&CommandsAppController::startConflictResolution>(CommandsAppController::classObject(),
                                                                              "_startConflictResolution:");
VORN_LOAD_TIME_REGISTRATION_END
