// Pictures of the Settings screen, of the notification settings it pushes and of the calendar
// alarms set-up, as the form sheet shows them over the window.
#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/Settings/NotificationsSettingsController.h"
#include "app/Settings/SetUpCalendarAlarmsController.h"
#include "app/TestSupport/SettingsFixture.h"
#include "platform/UIKit/UILabel.h"

namespace {

class SettingsGalleryTest : public vorn_test::SettingsFixture {
protected:
    ~SettingsGalleryTest() override {
        if (root->presentedViewController())
            root->dismissModalViewControllerAnimated(false);
    }
    void push(UIViewController* screen) {
        VornSettingsController* settings = presentSettings();
        ASSERT_NE(settings, nullptr);
        settings->navigationController()->pushViewController_animated(screen, false);
        host.advance(1);
    }
};

TEST_F(SettingsGalleryTest, TheSettingsScreen) {
    openDatabase();
    VornSettingsController* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    // The build's own moment would change the picture with every build.
    settings->buildDateLabel()->setText(NS("built Mar 4, 2026, 5:06:07 AM"));
    expectAppGolden("settings");
}

TEST_F(SettingsGalleryTest, TheNotificationSettingsWithCalendarIntegration) {
    openDatabase();
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    push(make<NotificationsSettingsController>(UITableViewStyleGrouped).get());
    expectAppGolden("settings-notifications");
}

TEST_F(SettingsGalleryTest, TheCalendarAlarmsTurnedOn) {
    openDatabase();
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, controller->editingContext());
    push(make<SetUpCalendarAlarmsController>(UITableViewStyleGrouped).get());
    expectAppGolden("settings-calendar-alarms");
}

}  // namespace
