// The calendar alarms set-up against a private Apache WebDAV server: "Synchronize Now" syncs, the
// export puts the calendar beside the database (curl fetches it), the header turns to "Subscribe
// in Calendar" and its tap hands the webcal: address on; a sync the server refuses brings
// "Synchronize Now" back.
#include <chrono>
#include <thread>

#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/Settings/SetUpCalendarAlarmsController.h"
#include "app/Settings/VornSettingsController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/SyncManager.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

using dav_test::ApacheServer;

// Starts the whole app for each test, with the shared Apache server as the sync partner and a
// journal in place of other applications.
class CalendarAlarms_Integration : public vorn_test::AppControllerFixture {
protected:
    CalendarAlarms_Integration() {
        // The environment, the server and the list of known schemes are prepared before launch(),
        // so the app finds them in place from its start.
        environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
        (void)ApacheServer::shared();
        // The journal is shared by the whole process. Emptying it here lets a test count the
        // addresses it opened itself.
        UIOtherApplications::shared().reset();
        UIOtherApplications::shared().setSchemes({"http", "https", "webcal"});
        launch();
    }
    ~CalendarAlarms_Integration() override {
        // A sync still running could write its state and error into the preferences after they
        // have been restored below.
        waitUntil([this] { return !syncing(); });
        // These preferences would otherwise carry the sync address and the last error over into
        // the next test.
        for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncLastSyncClientStatePreference,
                              XMLSyncLastSyncDatePreference, XMLSyncLastSyncErrorPreference})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        // Alerts can lie on top of each other, so the top one is dismissed through its cancel
        // button until none is left.
        while (UIAlertView* alert = topAlert())
            alert->dismissWithClickedButtonIndex_animated(alert->cancelButtonIndex(), false);
        UIOtherApplications::shared().reset();
    }

    // Without a sync manager nothing can be running, so this is false and a wait for the end of a
    // sync returns.
    bool syncing() { return controller->syncManager() && controller->syncManager()->isSyncingNow(); }
    void syncTo(const std::string& path) {
        // Host, port, realm and method have to agree with the server's challenge, or the stored
        // credentials are not found for it. They are written before the address is set, so that a
        // sync of that address can already use them.
        Ref<NSURLProtectionSpace> space = make<NSURLProtectionSpace>(
            NS("127.0.0.1"), ApacheServer::shared().port(), NS("http"), NS("basic area"), NSURLAuthenticationMethodHTTPBasic);
        Ref<NSError> error;
        // A failed ASSERT_TRUE leaves only this function. The calling test goes on, with its
        // failure recorded.
        ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("sync"), NS("s3cret"), space, &error)) << error;
        ASSERT_TRUE(XMLSyncManager::setSyncURI_error(
            NSURL::URLWithString(NSString::stringWithUTF8String(ApacheServer::shared().url(path))), &error))
            << error;
    }
    // The calendar alarms set-up, as the Settings screen's notification settings push it.
    SetUpCalendarAlarmsController* showAlarms() {
        // Opens the settings anew, closing a modal screen that is still up, and pushes the alarms
        // screen on top. The host's clock is advanced after each step so that the transition can
        // finish. The result is null if the settings did not come up, which the tests check.
        UIViewController* shell = controller->splitViewController();
        if (shell->modalViewController())
            shell->dismissModalViewControllerAnimated(false);
        VornSettingsController::presentSettingsControllerModalForViewController(shell);
        host.advance(1);
        auto* navigation = cast<UINavigationController>(shell->presentedViewController());
        if (!navigation)
            return nullptr;
        navigation->pushViewController_animated(make<SetUpCalendarAlarmsController>(UITableViewStyleGrouped).get(),
                                                false);
        host.advance(1);
        return cast<SetUpCalendarAlarmsController>(navigation->topViewController());
    }
    // An empty string stands for a button without a title, so that comparisons need no null check.
    static std::string buttonTitle(SetUpCalendarAlarmsController* alarms) {
        NSString* title = alarms->calendarSetupButton()->titleLabel()->text();
        return title ? title->UTF8String() : "";
    }
};

TEST_F(CalendarAlarms_Integration, SynchronizeNowPutsTheCalendarOnTheServerAndSubscribeHandsItOn) {
    // The store comes first, because the due-soon setting is made in its editing context. Address
    // and setting are both in place before the screen is shown and chooses its button.
    controller->createLocalDataStore();
    finishWorkers();
    ASSERT_TRUE(controller->dataStore());
    syncTo("/basic/alarms/db/");
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, controller->editingContext());
    Ref<SetUpCalendarAlarmsController> alarms = showAlarms();
    ASSERT_TRUE(alarms);
    ASSERT_EQ(buttonTitle(alarms.get()), "Synchronize Now");

    alarms->calendarSetupButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The start is awaited before the end. Right after the tap no sync may be running yet, and
    // waiting only for "not syncing" could then succeed at once.
    ASSERT_TRUE(waitUntil([&] { return alarms->isSyncInProgres(); }));
    EXPECT_TRUE(alarms->calendarSetupButton()->isHidden());
    EXPECT_TRUE(alarms->calendarSetupActivityIndicator()->isAnimating());
    // The manager and the screen have to be finished both, as the title checked below is set by
    // the screen.
    ASSERT_TRUE(waitUntil([&] { return !syncing() && !alarms->isSyncInProgres(); }));
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    EXPECT_FALSE(alarms->calendarSetupButton()->isHidden());
    EXPECT_EQ(buttonTitle(alarms.get()), "Subscribe in Calendar");

    // With -f curl prints nothing for an HTTP error, so an error page cannot pass for a calendar.
    // Searching backwards from position 0 tests whether the text begins with the calendar's
    // header.
    const std::string fetched = vorn_test::commandOutput(
        "curl -sf -u sync:s3cret '" + std::string(TQMDueSoonICSExporter::httpURL()->absoluteString()->UTF8String()) + "'");
    EXPECT_EQ(fetched.rfind("BEGIN:VCALENDAR", 0), 0u) << fetched;

    // The same button now does something else: it opens the address and starts no sync. A single
    // journal entry also shows that the first tap opened nothing.
    alarms->calendarSetupButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    const auto& opened = UIOtherApplications::shared().journal();
    ASSERT_EQ(opened.size(), 1u);
    // Host, port and path are those of the synced folder, followed by the calendar's file name.
    // Only the scheme differs from the address curl fetched.
    EXPECT_EQ(std::string(opened[0]->absoluteString()->UTF8String()),
              "webcal://127.0.0.1:" + std::to_string(ApacheServer::shared().port()) + "/basic/alarms/db/" +
                  TQMDueSoonICSFileName->UTF8String());
}

TEST_F(CalendarAlarms_Integration, ASyncTheServerRefusesBringsSynchronizeNowBack) {
    controller->createLocalDataStore();
    finishWorkers();
    ASSERT_TRUE(controller->dataStore());
    // The set-up is that of the test above except for this path, which the server turns down.
    syncTo("/refused/alarms/db/");
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, controller->editingContext());
    Ref<SetUpCalendarAlarmsController> alarms = showAlarms();
    ASSERT_TRUE(alarms);

    alarms->calendarSetupButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The error is part of the condition because "not syncing" is also true before the sync has
    // begun.
    ASSERT_TRUE(waitUntil([&] { return !syncing() && controller->lastSyncError(); }));
    // Gives the screen time to take in the failure before its button and indicator are checked.
    host.advance(1);
    EXPECT_FALSE(alarms->isSyncInProgres());
    EXPECT_FALSE(alarms->calendarSetupButton()->isHidden());
    EXPECT_FALSE(alarms->calendarSetupActivityIndicator()->isAnimating());
    EXPECT_EQ(buttonTitle(alarms.get()), "Synchronize Now");
}

}  // namespace
