/*
 * Declares a table screen, the group object that ties one calendar type to its calendars, and a
 * cell that remembers its calendar. The groups held by the controller are the table's model: a
 * section stands for a group and a row for a calendar in it, and calendarAtIndexPath goes from a
 * table position back to the calendar. The event store is held beside them.
 */
#pragma once
// The calendar list of the forecast options on systems without the platform's calendar chooser:
// the store's calendars grouped by type, a checkmark on each calendar the forecast shows; a tap
// hides or shows the calendar.
#include "platform/EventKit/EKEventStore.h"
#include "platform/UIKit/UITableViewCell.h"
#include "platform/UIKit/UITableViewController.h"

// The type and the array have no setters, so a group is fixed once it is made. A default-made
// group has type 0 and a null array.
class ForecastCalendarGroup : public NSObject {
    VORN_DECLARE_CLASS(ForecastCalendarGroup)
public:
    ForecastCalendarGroup() = default;
    // Keeps the calendars of the type.
    ForecastCalendarGroup(NSArray* calendars, NSInteger type);

    NSInteger type() const { return _type; }
    NSArray* calendars() const { return _calendars; }

private:
    NSInteger _type = 0;
    Ref<NSArray> _calendars;
};

class ForecastCalendarListCell : public UITableViewCell {
    VORN_DECLARE_CLASS(ForecastCalendarListCell)
public:
    using UITableViewCell::UITableViewCell;

    EKCalendar* calendar() const { return _calendar; }
    void setCalendar(EKCalendar* calendar) { _calendar = calendar; }

private:
    // A counted reference, so the calendar stays alive as long as the cell points at it, even if
    // the groups are replaced meanwhile.
    Ref<EKCalendar> _calendar;
};

class ForecastEventCalendarsController : public UITableViewController {
    VORN_DECLARE_CLASS(ForecastEventCalendarsController)
public:
    explicit ForecastEventCalendarsController(UITableViewStyle style = UITableViewStyleGrouped);

    EKEventStore* eventStore() const { return _eventStore; }
    NSArray* calendarGroups() const { return _calendarGroups; }
    void setCalendarGroups(NSArray* groups);

    void viewWillAppear(bool animated) override;
    NSInteger numberOfSectionsInTableView(UITableView*) override;
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger section) override;
    Ref<NSString> tableView_titleForHeaderInSection(UITableView*, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void done(NSObject* sender);

    void _createCalendarGroups();
    static Ref<NSString> _localizedDisplayStringForCalendarType(NSInteger type);

private:
    EKCalendar* calendarAtIndexPath(NSIndexPath* indexPath) const;

    Ref<EKEventStore> _eventStore;
    // Replaced through setCalendarGroups; calendarGroups hands out a plain pointer that this
    // reference keeps alive.
    Ref<NSArray> _calendarGroups;
};
