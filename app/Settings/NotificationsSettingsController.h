#pragma once
// The "Notifications" screen the Settings screen pushes: one section per notification feature the
// device and the sync set-up offer — alerts for actions coming due, alerts at a context's place,
// and the due-soon calendar with alarms — each with its switches or its row. Every change goes
// straight to the preferences and the table changes in place.
#include "platform/UIKit/UITableViewController.h"

class NotificationsSettingsController : public UITableViewController {
    VORN_DECLARE_CLASS(NotificationsSettingsController)
public:
    enum LogicalSection : NSInteger {
        DueRemindersSection = 0,
        LocationRemindersSection = 1,
        CalendarIntegrationSection = 2,
    };

    explicit NotificationsSettingsController(UITableViewStyle style = UITableViewStyleGrouped);

    // Fixed for the life of the process.
    static bool localNotificationsAvailable();
    static bool locationRemindersSupported();
    // Asked each time: the due-soon calendar needs a WebDAV or sync-service set-up.
    static bool calendarIntegrationEnabled();
    // The features present, 0 to 3.
    static NSUInteger numNotificationFeaturesEnabled();
    // The logical section table section `section` shows.
    static NSInteger _sectionAdjustedForFeatureCapabilities(NSInteger section);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<NSString> tableView_titleForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // The switches' actions; the sender is the switch's labelled cell.
    void reminderShowAlertsChange(NSObject* sender);
    void locationShowAlertsChange(NSObject* sender);
    void reminderPlaySoundChange(NSObject* sender);
    void locationAlertPlaySoundChange(NSObject* sender);
    // Flips the logical section's (0 or 1) alert preference and shows or hides its "Play Sound" row.
    void _toggleAlertsForSection(NSInteger section);

private:
    Ref<UITableViewCell> switchCell(NSString* title, bool on, SEL action);
    Ref<UITableViewCell> calendarCell();
};
