// The notification settings: their sections by the features present, the alert switches that
// show or hide the sound rows, the sound preferences, and the calendar row.
#include "app/Settings/NotificationsSettingsController.h"

#include "app/Classes/Editors/LabeledSwitchCell.h"
#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "app/Settings/SetUpCalendarAlarmsController.h"
#include "app/TestSupport/SettingsFixture.h"
#include "platform/UIKit/UILabel.h"

namespace {

using Notifications = NotificationsSettingsController;

// Drives the screen through real rows and taps, so the registered switch actions and the table's
// own updates are tested together. The lookups of table sections by number rely on both reminder
// features being present.
class NotificationsSettingsControllerTest : public vorn_test::SettingsFixture {
protected:
    // Pushed from the Settings screen, as its row does.
    Notifications* showNotifications() {
        VornSettingsController* settings = presentSettings();
        // Null is passed on, and each test stops on it with an ASSERT.
        if (!settings)
            return nullptr;
        tapRow(settings->tableView(), VornSettingsController::NotificationsSection, 0);
        // The push needs time to finish before the top controller is read.
        host.advance(1);
        return cast<Notifications>(settings->navigationController()->topViewController());
    }
    // Looks only at the content view's direct subviews, where switchCell puts the row. A cell
    // without a switch, such as the calendar's, gives null.
    static LabeledSwitchCell* switchIn(UITableViewCell* cell) {
        Ref<NSArray> subviews = cell->contentView()->subviews();
        for (const auto& view : *subviews)
            if (auto* row = cast<LabeledSwitchCell>(view.get()))
                return row;
        return nullptr;
    }
    // A tap in the middle of the row's switch.
    void tapSwitch(UITableView* table, NSInteger section, NSInteger row) {
        // For rows that hold a switch only. Converting to a null view gives window coordinates,
        // which a tap needs, and the middle of the switch keeps the tap clear of the label.
        UISwitch* control = switchIn(cellAt(table, section, row))->switchView();
        const CGRect frame = control->convertRect_toView(control->bounds(), nullptr);
        tapAt(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    }
    // Asks the table for its count, not the controller, so the titles show what the table holds
    // after an insertion or deletion.
    static std::vector<std::string> rowTitles(UITableView* table, NSInteger section) {
        std::vector<std::string> titles;
        for (NSInteger row = 0; row < table->numberOfRowsInSection(section); ++row)
            titles.push_back(textOf(cellAt(table, section, row)->textLabel()));
        return titles;
    }
    // Reads the stored value as text, so a boolean preference comes back as "0" or "1".
    static std::string preference(const char* key) {
        Ref<NSString> value = TQPreference::preferenceForKey(NSString::stringWithUTF8String(key).get())->stringValue();
        return value ? value->UTF8String() : "(none)";
    }
};

TEST_F(NotificationsSettingsControllerTest, SectionsFollowTheFeaturesTheSyncSetUpOffers) {
    openDatabase();
    const struct {
        const char* location;
        std::vector<std::string> sections;
    } cases[] = {
        {nullptr, {"Due Reminders", "Location Reminders"}},
        {"x-vornix-sync:///client/server-one", {"Due Reminders", "Location Reminders"}},
        {"https://dav.example.test/dav/Vornix.vornx", {"Due Reminders", "Location Reminders", "Calendar Integration"}},
    };
    for (const auto& c : cases) {
        // Stored before the screen is built, because the calendar feature is asked anew each time
        // and decides the number of sections. Only the WebDAV address brings the third one.
        storeSyncLocation(c.location);
        Notifications* screen = showNotifications();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->title()->UTF8String(), std::string("Notifications"));
        EXPECT_EQ(sectionTitles(screen->tableView()), c.sections) << (c.location ? c.location : "no sync");
        EXPECT_EQ(Notifications::numNotificationFeaturesEnabled(), c.sections.size());
        // Clears the presented screens so that the next case builds its table from its own sync
        // location.
        root->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(NotificationsSettingsControllerTest, ShowAlertsHidesAndBringsBackThePlaySoundRow) {
    openDatabase();
    Notifications* screen = showNotifications();
    ASSERT_NE(screen, nullptr);
    UITableView* table = screen->tableView();
    // With both reminder features present, the logical section numbers are also the table's, so
    // they can be used for the taps directly.
    for (const NSInteger section : {Notifications::DueRemindersSection, Notifications::LocationRemindersSection}) {
        const char* key = section == Notifications::DueRemindersSection ? "EnableDueAlerts" : "EnableNearbyAlerts";
        ASSERT_EQ(rowTitles(table, section), (std::vector<std::string>{"Show Alerts", "Play Sound"})) << key;
        // The first tap deletes the sound row and the second inserts it again, so both directions
        // of the table update are run for each section.
        tapSwitch(table, section, 0);
        EXPECT_EQ(preference(key), "0");
        EXPECT_EQ(rowTitles(table, section), std::vector<std::string>{"Show Alerts"}) << key;
        tapSwitch(table, section, 0);
        EXPECT_EQ(preference(key), "1");
        EXPECT_EQ(rowTitles(table, section), (std::vector<std::string>{"Show Alerts", "Play Sound"})) << key;
    }
    // A switch sent the value the preference already has changes nothing.
    LabeledSwitchCell* showAlerts = switchIn(cellAt(table, 0, 0));
    // The switch is on and so is the preference. Without the guard in the action, this call would
    // flip the preference and leave one row instead of two.
    screen->reminderShowAlertsChange(showAlerts);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST_F(NotificationsSettingsControllerTest, PlaySoundStoresDefaultOrNothing) {
    // Set before the screen exists, since a switch takes its state when its cell is made.
    TQPreference::preferenceForKey(NS("DueAlertSound"))->setStringValue(NS("Chime"));
    openDatabase();
    Notifications* screen = showNotifications();
    ASSERT_NE(screen, nullptr);
    UITableView* table = screen->tableView();
    EXPECT_TRUE(switchIn(cellAt(table, 0, 1))->switchValue()) << "any named sound plays";
    for (const char* key : {"DueAlertSound", "NearbyAlertSound"}) {
        const NSInteger section = std::string(key) == "DueAlertSound" ? 0 : 1;
        tapSwitch(table, section, 1);
        EXPECT_EQ(preference(key), "");
        // For the due alerts this also shows that "Chime" is not remembered: switching back on
        // stores the default name.
        tapSwitch(table, section, 1);
        EXPECT_EQ(preference(key), "Default");
    }
}

TEST_F(NotificationsSettingsControllerTest, TheCalendarRowShowsTheAlarmAndOpensItsSetUp) {
    openDatabase();
    // Without this location there would be no section 2 to look at.
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    Notifications* screen = showNotifications();
    ASSERT_NE(screen, nullptr);
    UITableView* table = screen->tableView();
    EXPECT_EQ(textOf(cellAt(table, 2, 0)->detailTextLabel()), "Off");

    // Changes the alarm behind the screen's back, as the set-up screen would; the row still shows
    // its old text until it is reloaded.
    TQMDueSoonICSExporter::setDueSoonEnabled_inEditingContext(true, controller->editingContext());
    TQMDueSoonICSExporter::setSelectedAlarmIndex_inEditingContext(3, controller->editingContext());
    // Stands for coming back to the screen, which is when the calendar section is reloaded. Index
    // 3 of the alarm options is then shown by its name.
    screen->viewWillAppear(false);
    EXPECT_EQ(textOf(cellAt(table, 2, 0)->detailTextLabel()), "30 minutes before");

    tapRow(table, 2, 0);
    host.advance(1);
    EXPECT_NE(cast<SetUpCalendarAlarmsController>(screen->navigationController()->topViewController()), nullptr);
}

}  // namespace
