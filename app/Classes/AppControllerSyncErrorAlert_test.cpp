// The alert that reports the last sync error: the error's recovery options as its buttons, last
// first, each running the option it is titled with; without options, Cancel and Retry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/PlaceholderViewControllers.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Sync/SyncSetUpCompletion.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "sync/Manager/XMLSyncManager.h"
#include "foundation/Base/KZError.h"
#include "foundation/ErrorRecovery/TQMultipleOptionErrorRecovery.h"

namespace {

// Records the title of each option attempted.
class RecordedSyncRecovery : public TQErrorRecovery {
    VORN_DECLARE_CLASS(RecordedSyncRecovery)
public:
    Ref<NSString> defaultLocalizedRecoveryOption() override { return NS("Repair"); }
    bool attemptRecovery() override {
        attempted.push_back(localizedRecoveryOption()->UTF8String());
        return true;
    }
    static inline std::vector<std::string> attempted;
};
VORN_DEFINE_CLASS(RecordedSyncRecovery, TQErrorRecovery)

Ref<NSError> syncFailure(NSInteger code = 7) {
    Ref<NSError> error;
    KZFillError(&error, NS("com.example.sync"), code,
                {{NSLocalizedDescriptionKey, NS("The server refused the sync.")},
                 {NSLocalizedRecoverySuggestionErrorKey, NS("Check the sync address.")}});
    return error;
}

std::vector<std::string> buttonTitles(UIAlertView* alert) {
    std::vector<std::string> titles;
    for (NSInteger index = 0; index < alert->numberOfButtons(); ++index)
        titles.push_back(alert->buttonTitleAtIndex(index)->UTF8String());
    return titles;
}

class AppControllerSyncErrorAlertTest : public vorn_test::AppControllerFixture {
protected:
    // Over an open database: the alert is the subject, not the first-run screen.
    AppControllerSyncErrorAlertTest() {
        makeLocalPackage();
        launch();
        finishWorkers();
    }
    ~AppControllerSyncErrorAlertTest() override { controller->setLastSyncError(nullptr); }

    UIAlertView* shownErrorAlert() {
        controller->showLastSynchronizationError();
        host.advance(0.5);
        return topAlert();
    }
};

TEST_F(AppControllerSyncErrorAlertTest, RecoveryOptionsAreOfferedLastFirstAndEachRunsItsOwnOption) {
    controller->setLastSyncError(TQMultipleOptionErrorRecovery::errorRecoveryErrorWithError_object_options(
        syncFailure(), nullptr,
        {NS("Use the server's copy"), RecordedSyncRecovery::classObject(), NS("Keep this device's"),
         RecordedSyncRecovery::classObject(), TQCancelErrorRecovery::classObject()}));
    UIAlertView* alert = shownErrorAlert();
    ASSERT_TRUE(alert);
    EXPECT_STREQ(alert->title()->UTF8String().c_str(), "Unable to synchronize database with server.");
    EXPECT_STREQ(alert->message()->UTF8String().c_str(), "The server refused the sync.\n\nCheck the sync address.");
    EXPECT_EQ(buttonTitles(alert), (std::vector<std::string>{"Cancel", "Keep this device's", "Use the server's copy"}));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);

    RecordedSyncRecovery::attempted.clear();
    // Tapped, as the user does.
    alert->delegate()->alertView_clickedButtonAtIndex(alert, 2);
    alert->dismissWithClickedButtonIndex_animated(2, false);
    host.advance(0.5);
    EXPECT_EQ(RecordedSyncRecovery::attempted, std::vector<std::string>{"Use the server's copy"});
}

TEST_F(AppControllerSyncErrorAlertTest, WithoutOptionsTheAlertOffersRetryAndAUserCancelSaysSo) {
    // The alerts' window is the process's: an earlier test in the same run may have left one up.
    UIAlertView* alertBefore = topAlert();
    EXPECT_EQ(shownErrorAlert(), alertBefore) << "no alert without a last sync error";

    controller->setLastSyncError(syncFailure());
    UIAlertView* alert = shownErrorAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(buttonTitles(alert), (std::vector<std::string>{"Cancel", "Retry"}));
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    alert->dismissWithClickedButtonIndex_animated(0, false);
    host.advance(0.5);

    Ref<NSError> cancelled = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSUserCancelledError, nullptr);
    controller->setLastSyncError(cancelled);
    alert = shownErrorAlert();
    ASSERT_TRUE(alert);
    EXPECT_STREQ(alert->message()->UTF8String().c_str(), "User cancelled synchronization.");
    alert->dismissWithClickedButtonIndex_animated(0, false);
    host.advance(0.5);
}

// A sync that cannot start must not leave the bezel over placeholders, nor show its error twice.
// The sync address names a scheme no file manager serves: a sync manager is made for it, and
// every sync it is asked for fails to start.
class AppControllerSyncStartTest : public vorn_test::AppControllerFixture {
protected:
    void SetUp() override {
        AppControllerFixture::SetUp();
        launchWithNewDatabase();
        host.advance(1);
        TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)->setStringValue(NS("gopher://sync.test/db"));
        // As after a sync since the change: lists appearing do not try the new address on their own.
        controller->synchronizerStarted();
        host.advance(0);
        takeAlerts();
    }
    void TearDown() override {
        TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)->restoreDefaultValue();
        AppControllerFixture::TearDown();
    }
    // The titles of the visible alerts, dismissing each.
    std::vector<std::string> takeAlerts() {
        host.advance(0.5);
        std::vector<std::string> titles;
        while (UIAlertView* alert = topAlert()) {
            titles.push_back(alert->title()->UTF8String());
            alert->dismissWithClickedButtonIndex_animated(alert->cancelButtonIndex(), false);
            host.advance(0.5);
        }
        return titles;
    }
    bool showsPlaceholders() {
        return cast<OutlinePlaceholderViewController>(controller->contentViewController()->topViewController()) != nullptr;
    }
};

TEST_F(AppControllerSyncStartTest, ADesyncCorrectionThatCannotStartGivesTheListsBackAndSaysWhy) {
    ASSERT_FALSE(showsPlaceholders());
    for (const bool withManager : {true, false}) {
        SCOPED_TRACE(withManager ? "a sync manager that cannot start" : "no sync manager");
        if (!withManager)
            controller->_clearSyncManager();
        ASSERT_EQ(controller->syncManager() != nullptr, withManager);
        controller->beginDesyncCorrectionByKeepingLocalDatabase(true);
        EXPECT_EQ(takeAlerts(), std::vector<std::string>{"Cannot configure synchronization."});
        EXPECT_FALSE(controller->progressController()->isShowingProgress());
        EXPECT_FALSE(showsPlaceholders());
    }
}

TEST_F(AppControllerSyncStartTest, TheFirstSyncAfterSetUpAnswersItsFailureForTheCallerToShowOnce) {
    Ref<NSError> error;
    EXPECT_FALSE(SyncSetUpCompleted(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(takeAlerts(), std::vector<std::string>{}) << "the caller shows it";
    host.advance(2);
    EXPECT_FALSE(controller->progressController()->isShowingProgress());
}

}  // namespace
