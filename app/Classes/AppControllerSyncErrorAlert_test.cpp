// The alert that reports the last sync error: the error's recovery options as its buttons, last
// first, each running the option it is titled with; without options, Cancel and Retry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestSupport/AppControllerFixture.h"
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
    AppControllerSyncErrorAlertTest() { launch(); }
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
    EXPECT_FALSE(shownErrorAlert()) << "no alert without a last sync error";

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

}  // namespace
