// The cloud question over the simulated cloud: what the set-up sheet's answers record, which
// documents follow, and what the user hears when some cannot. The shared cloud scope reads the
// application's cloud container once per process, so these run in a process of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/CloudDownloadState.h"
#include "platform/UIKit/AlertPresenter.h"
#include "ui-library/iPad/TestSupport/PythonCheck.h"
#include "ui-library/iPad/TestSupport/SingleDocumentFixture.h"
#include "ui-library/iPad/YJIDocumentStoreSetupViewController.h"

namespace vorn_test {
namespace {

namespace fs = std::filesystem;
using document_store_test::fileContents;
using document_store_test::writeFile;

class CloudAccess_Integration : public SingleDocumentFixture {
protected:
    CloudAccess_Integration() {
        useInfo(R"(<key>CFBundleIdentifier</key><string>com.example.cloud-access</string>
          <key>YJIApplicationCloudID</key><string>com.example</string>
          <key>YJIApplicationCloudContainerID</key><string>documents</string>
          <key>CFBundleDocumentTypes</key><array>
            <dict><key>CFBundleTypeRole</key><string>Editor</string>
              <key>LSItemContentTypes</key><array><string>public.plain-text</string></array></dict>
          </array>)");
        askAfresh();
    }
    ~CloudAccess_Integration() override {
        quietStore();
        wantsUbiquityPreference()->restoreDefaultValue();
        downloadLimit()->restoreDefaultValue();
    }
    // The store holds its delegate, the controller, only by pointer, and a store that watched the
    // cloud outlives its controller here: a later answer recorded restarts its scans. Controllers
    // taken apart stay alive to the end of the process, so no scan reaches a freed delegate.
    void quietStore() {
        if (TQSDocumentStore* store = controller->documentStore()) {
            store->_stopMetadataQuery();
            EXPECT_TRUE(document_store_test::settle(store));
        }
        static std::vector<Ref<TestSingleDocumentAppController>>* const retired = new std::vector<Ref<TestSingleDocumentAppController>>;
        retired->push_back(controller);
    }

    // No answer recorded and nothing in the cloud, as on a device that was never asked.
    void askAfresh() {
        wantsUbiquityPreference()->restoreDefaultValue();
        fs::remove_all(cloudFolder());
        fs::create_directories(cloudFolder());
    }
    static fs::path cloudFolder() {
        return TQSDocumentStoreScope::defaultUbiquitousScope()->documentsURL(nullptr)->path()->UTF8String();
    }
    static TQPreference* wantsUbiquityPreference() {
        return TQPreference::preferenceForKey(NS("TQSDocumentStoreUserWantsUbiquity"));
    }
    static TQPreference* downloadLimit() {
        return TQPreference::preferenceForKey(NS("TQSDocumentStoreMaximumAutomaticDownloadSize"));
    }
    static std::optional<bool> recordedAnswer() {
        TQPreference* wants = wantsUbiquityPreference();
        return wants->hasNonDefaultValue() ? std::optional<bool>(wants->boolValue()) : std::nullopt;
    }
    // Every regular file under the folder, by its path inside it, with its bytes.
    static std::map<std::string, std::string> filesUnder(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = fileContents(entry.path().string());
        return files;
    }

    // Python's judgement of the folders or of the defaults file: exit status 0, else its words.
    static std::pair<int, std::string> check(const std::string& command, const std::string& arguments) {
        return runPythonCheck("cloud_access_checks.py", command + " " + shellQuoted(documentsFolder().string()) + " " +
                                                            shellQuoted(cloudFolder().string()) + " " + arguments);
    }
    // The defaults reach their file as the application leaves, and Python reads the answer there.
    std::pair<int, std::string> checkRecordedAnswer(bool expected) {
        controller->applicationWillTerminate(application.get());
        Ref<NSString> preferences = ApplicationContainerDirectory(ApplicationContainerFolder::Preferences, nullptr);
        return runPythonCheck("cloud_access_checks.py",
                              "answer " + shellQuoted(preferences->UTF8String()) + (expected ? " true" : " false"));
    }

    YJIDocumentStoreSetupViewController* sheet() { return controller->documentStoreSetupController(); }
    // Leaves the sheet with the cloud switch as given, by Done or by cancelling.
    void answer(bool useICloud, bool cancelled) {
        ASSERT_NE(sheet(), nullptr);
        sheet()->setUseICloud(useICloud);
        if (cancelled)
            sheet()->cancel();
        else
            sheet()->done_(nullptr);
    }
    // Asks through the prompt and keeps what its handler hears.
    void prompt() {
        heard.reset();
        controller->_promptForUbiquityAccessWithCompletionHandler([this](YJIUbiquityCopyBehavior behavior) { heard = behavior; });
        ASSERT_TRUE(settleUntil([&] { return sheet() != nullptr; }));
        finishWork();
    }
    // Waits for the alert with the title and taps its button; false when none showed.
    bool pressWhenShown(const std::string& title, NSInteger button) {
        bool pressed = false;
        return settleUntil([&] { return pressed || (pressed = press(title, button)); });
    }
    static bool press(const std::string& title, NSInteger button) {
        UIWindow* alerts = vorn_uikit::AlertPresenter::shared().window();
        if (!alerts)
            return false;
        Ref<NSArray> shown = alerts->subviews();
        for (NSObject* object : *shown)
            if (Ref<UIAlertView> alert = cast<UIAlertView>(object); alert && alert->title()->UTF8String() == title) {
                // A tap: the delegate hears the button, then the alert goes.
                if (UIAlertViewDelegate* delegate = alert->delegate())
                    delegate->alertView_clickedButtonAtIndex(alert.get(), button);
                alert->dismissWithClickedButtonIndex_animated(button, false);
                return true;
            }
        return false;
    }
    bool sheetGoneAndInteractionBack() {
        return settleUntil([&] { return !sheet() && ignoredInteraction() == 0; });
    }

    std::optional<YJIUbiquityCopyBehavior> heard;
};

TEST_F(CloudAccess_Integration, TheFirstLaunchWaitsForTheAnswerAndActsOnIt) {
    struct Case {
        const char* name;
        bool useICloud;
        bool cancelled;
        bool recorded;
        bool moved;
    } cases[] = {
        {"confirmed as the sheet starts", true, false, true, true},
        {"cancelled with the switch left on", true, true, true, false},
        {"cancelled with the switch turned off", false, true, false, false},
        {"confirmed with the switch turned off", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quietStore();
        tearDownController();
        clearDocuments();
        askAfresh();
        controller = makeController();
        writeFile(documentPath("Notes.txt"), "notes");

        ASSERT_TRUE(controller->application_didFinishLaunchingWithOptions(application.get(), nullptr));
        ASSERT_TRUE(settleUntil([&] { return sheet() != nullptr; }));
        finishWork();
        // Nothing is made behind the sheet: the store follows the answer.
        EXPECT_EQ(controller->documentStore(), nullptr);
        EXPECT_TRUE(sheet()->useICloud());

        answer(c.useICloud, c.cancelled);
        ASSERT_TRUE(settleUntil([&] { return controller->previewGenerator() != nullptr; }));
        EXPECT_TRUE(sheetGoneAndInteractionBack());
        finishWork();

        EXPECT_EQ(recordedAnswer(), std::optional<bool>(c.recorded));
        EXPECT_EQ(fs::exists(cloudFolder() / "Notes.txt"), c.moved);
        EXPECT_EQ(fs::exists(documentPath("Notes.txt")), !c.moved);
        EXPECT_EQ(fileContents(c.moved ? (cloudFolder() / "Notes.txt").string() : documentPath("Notes.txt")), "notes");
        auto [status, output] = checkRecordedAnswer(c.recorded);
        EXPECT_EQ(status, 0) << output;
    }
}

TEST_F(CloudAccess_Integration, ReturningToTheForegroundAfterAnAnswerGivenElsewhereClosesTheSheet) {
    writeFile(documentPath("Notes.txt"), "notes");
    ASSERT_TRUE(controller->application_didFinishLaunchingWithOptions(application.get(), nullptr));
    ASSERT_TRUE(settleUntil([&] { return sheet() != nullptr; }));

    // Answered in the settings while the application was away: the sheet closes as cancelled,
    // and the launch goes on without recording or moving anything.
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    controller->applicationWillEnterForeground(application.get());
    ASSERT_TRUE(settleUntil([&] { return controller->previewGenerator() != nullptr; }));
    EXPECT_TRUE(sheetGoneAndInteractionBack());
    EXPECT_EQ(recordedAnswer(), std::optional<bool>(true));
    EXPECT_TRUE(fs::exists(documentPath("Notes.txt")));
    EXPECT_TRUE(filesUnder(cloudFolder()).empty());
}

TEST_F(CloudAccess_Integration, TheMenuRowAsksAgainAndAnUnchangedAnswerChangesNothing) {
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(false);
    writeFile(documentPath("Notes.txt"), "notes");
    launch();

    ASSERT_TRUE(respondsToSelector(controller.get(), "_setupCloud:"));
    sendMessage<void>(controller.get(), "_setupCloud:", static_cast<NSObject*>(nullptr));
    ASSERT_TRUE(settleUntil([&] { return sheet() != nullptr; }));
    EXPECT_FALSE(sheet()->useICloud());
    answer(false, false);
    EXPECT_TRUE(sheetGoneAndInteractionBack());
    finishWork();

    EXPECT_EQ(recordedAnswer(), std::optional<bool>(false));
    EXPECT_TRUE(fs::exists(documentPath("Notes.txt")));
    EXPECT_TRUE(filesUnder(cloudFolder()).empty());
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(CloudAccess_Integration, MovingIntoTheCloudKeepsWhatMovedAndReportsTheRestInOneAlert) {
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(false);
    writeFile(documentPath("A.txt"), "alpha");
    writeFile(documentPath("B.txt"), "beta");
    writeFile(documentPath("Trip.folder/C.txt"), "gamma");
    // The cloud's "Trip.folder" is a file: the group's document has nowhere to go.
    writeFile((cloudFolder() / "Trip.folder").string(), "in the way");
    launch();

    prompt();
    answer(true, false);
    ASSERT_TRUE(settleUntil([&] { return heard.has_value(); }));
    EXPECT_TRUE(heard->recordsChoice && heard->useICloud && heard->migratesDocuments);
    EXPECT_EQ(recordedAnswer(), std::optional<bool>(true));

    bool applied = false;
    controller->_handleUbiquityAccessChangeWithCopyBehavior_withCompletionHandler(*heard, [&] { applied = true; });
    ASSERT_TRUE(settleUntil([&] { return applied; }));
    finishWork();
    EXPECT_EQ(ignoredInteraction(), 0u);
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{"Error moving to iCloud: Some files were not moved to iCloud."});

    // Each document in exactly one place, whole.
    std::map<std::string, std::string> local = filesUnder(documentsFolder());
    std::map<std::string, std::string> cloud = filesUnder(cloudFolder());
    EXPECT_EQ(local, (std::map<std::string, std::string>{{"Trip.folder/C.txt", "gamma"}}));
    EXPECT_EQ(cloud, (std::map<std::string, std::string>{{"A.txt", "alpha"}, {"B.txt", "beta"}, {"Trip.folder", "in the way"}}));
    auto [status, output] = check("moved", "A.txt=alpha B.txt=beta Trip.folder/C.txt=gamma");
    EXPECT_EQ(status, 0) << output;
}

TEST_F(CloudAccess_Integration, TurningTheCloudOffWithDocumentsLeftBehindAsksFirstAndCancellingAnswersNothing) {
    TQSDocumentStore::didPromptForUbiquityAccessWithResult(true);
    // Kept from downloading by itself: it stays behind.
    downloadLimit()->setIntegerValue(0);
    writeFile((cloudFolder() / "Near.txt").string(), "near");
    writeFile((cloudFolder() / "Far.txt").string(), "far");
    ASSERT_TRUE(CloudDownloadState::markNotDownloaded((cloudFolder() / "Far.txt").string()));
    launch();
    auto inStore = [&](const fs::path& path) {
        return controller->documentStore()->fileItemWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.string())).get());
    };
    ASSERT_TRUE(settleUntil([&] { return inStore(cloudFolder() / "Far.txt") && inStore(cloudFolder() / "Near.txt"); }));

    // Cancel: the handler hears the empty answer, the cloud stays on and nothing moves.
    prompt();
    EXPECT_TRUE(sheet()->useICloud());
    answer(false, false);
    ASSERT_TRUE(pressWhenShown("Can’t copy all documents", 0));
    ASSERT_TRUE(settleUntil([&] { return heard.has_value(); }));
    EXPECT_FALSE(heard->recordsChoice || heard->useICloud || heard->migratesDocuments);
    EXPECT_EQ(recordedAnswer(), std::optional<bool>(true));
    EXPECT_TRUE(sheetGoneAndInteractionBack());

    // Turning it off anyway copies what is on the device and leaves the rest.
    prompt();
    answer(false, false);
    ASSERT_TRUE(pressWhenShown("Can’t copy all documents", 1));
    ASSERT_TRUE(settleUntil([&] { return heard.has_value(); }));
    EXPECT_TRUE(heard->recordsChoice && !heard->useICloud && heard->migratesDocuments);
    EXPECT_EQ(recordedAnswer(), std::optional<bool>(false));
    bool applied = false;
    controller->_handleUbiquityAccessChangeWithCopyBehavior_withCompletionHandler(*heard, [&] { applied = true; });
    ASSERT_TRUE(settleUntil([&] { return applied; }));
    finishWork();
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(filesUnder(documentsFolder()), (std::map<std::string, std::string>{{"Near.txt", "near"}}));
    EXPECT_EQ(filesUnder(cloudFolder()), (std::map<std::string, std::string>{{"Far.txt", "far"}, {"Near.txt", "near"}}));
    auto [status, output] = check("copied", "Near.txt");
    EXPECT_EQ(status, 0) << output;
}

}  // namespace
}  // namespace vorn_test
