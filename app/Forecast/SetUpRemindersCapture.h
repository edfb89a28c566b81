#pragma once
// The settings screen of reminders capture through the device's reminders store: a switch that
// turns capture on (asking for access to reminders the first time), a link to the help page, and,
// when the store offers more than one list, the choice of the list that capture empties into the
// inbox. The header under the switch gives an example of what to say, or tells why capture
// cannot work. Leaving the screen asks the application delegate to check for reminders, so that
// a change takes effect at once.
//
// Four sections: 0 is empty; 1 holds "Learn More" under the explanatory header; 2 the switch,
// only while access is granted or not yet asked; 3 the lists, while capture is on and no access
// request is pending (none when there is only one list). Main thread only: the platform's access
// answer is moved to the main operation queue before it touches the screen.
#include "app/Classes/VornViewController.h"
#include "platform/UIKit/UITableView.h"

class EKCalendar;
class SetUpInformativeHeaderFooterView;
class UISwitch;

inline constexpr NSString* RemindersCaptureCalendarCellReuseIdentifier = NS("RemindersCaptureCalendarCellReuseIdentifier");

class SetUpRemindersCapture : public VornViewController, public UITableViewDataSource, public UITableViewDelegate {
    VORN_DECLARE_CLASS(SetUpRemindersCapture)
public:
    static constexpr NSInteger InformationSection = 1;
    static constexpr NSInteger EnabledSection = 2;
    static constexpr NSInteger CalendarsSection = 3;
    // The delay after a list is chosen before the check and the header follow it.
    static constexpr NSTimeInterval SelectionReloadDelay = 0.2;

    SetUpRemindersCapture();
    ~SetUpRemindersCapture() override;

    UITableView* tableView() const { return _tableView.get(); }
    SetUpInformativeHeaderFooterView* infoHeaderView() const { return _infoHeaderView.get(); }
    bool waitingForEventStoreNotification() const { return _waitingForEventStoreNotification; }

    void loadView() override;
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;

    // The switch's action.
    void enablednessChange(NSObject* sender);
    void reloadEnabledTableViewSection();
    // With the update, the delegate watches the store's changes while capture is on and can
    // fetch, and stops watching while capture is off.
    void reloadRemindersTableViewSectionWithRegistrationUpdate(bool registrationUpdate);
    void reloadRemindersTableViewSectionWithRegistrationUpdate_interfaceOrientation(bool registrationUpdate,
                                                                                    UIInterfaceOrientation orientation);
    // Access to reminders is granted or not yet asked.
    static bool allowsRemindersEnablednessChange();
    // Empty when section 3 has no header.
    Ref<NSString> calendarSectionHeaderText();

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 4; }
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    CGFloat tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool tableView_shouldHighlightRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    Ref<UITableViewCell> learnMoreCell();
    Ref<UITableViewCell> enabledCell();
    Ref<UITableViewCell> calendarCell(UITableView* tableView, EKCalendar* calendar);
    void reloadSection(NSInteger section, UITableViewRowAnimation animation);
    void requestAccessToReminders();

    Ref<UITableView> _tableView;
    Ref<SetUpInformativeHeaderFooterView> _infoHeaderView;
    Ref<SetUpInformativeHeaderFooterView> _calendarHeaderView;
    bool _waitingForEventStoreNotification = false;
};
