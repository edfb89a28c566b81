#pragma once
// A list of the store's calendars of events with a checkmark on each chosen one. A tap chooses
// a calendar (single selection) or turns its choice over (multiple selection), and the
// delegate hears of every change the person makes; setting the choice in code tells nothing.
#include <set>
#include <string>
#include <vector>

#include "platform/EventKit/EKEventStore.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UITableViewController.h"

enum EKCalendarChooserSelectionStyle : NSInteger {
    EKCalendarChooserSelectionStyleSingle = 0,
    EKCalendarChooserSelectionStyleMultiple = 1,
};

enum EKCalendarChooserDisplayStyle : NSInteger {
    EKCalendarChooserDisplayAllCalendars = 0,
    EKCalendarChooserDisplayWritableCalendarsOnly = 1,
};

class EKCalendarChooser;

class EKCalendarChooserDelegate {
public:
    virtual ~EKCalendarChooserDelegate() = default;
    virtual void calendarChooserSelectionDidChange(EKCalendarChooser*) {}
};

class EKCalendarChooser : public UITableViewController {
    VORN_DECLARE_CLASS(EKCalendarChooser)
public:
    EKCalendarChooser(EKCalendarChooserSelectionStyle selectionStyle, EKCalendarChooserDisplayStyle displayStyle,
                      EKEventStore* eventStore);

    EKCalendarChooserSelectionStyle selectionStyle() const { return _selectionStyle; }
    // The chosen calendars among those shown.
    Ref<NSSet> selectedCalendars() const;
    void setSelectedCalendars(NSSet* calendars);
    EKCalendarChooserDelegate* delegate() const { return _delegate; }
    void setDelegate(EKCalendarChooserDelegate* delegate) { _delegate = delegate; }

    void viewWillAppear(bool animated) override;
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    void loadCalendars();

    EKCalendarChooserSelectionStyle _selectionStyle;
    EKCalendarChooserDisplayStyle _displayStyle;
    Ref<EKEventStore> _eventStore;
    std::vector<Ref<EKCalendar>> _calendars;
    std::set<std::string> _selected;
    EKCalendarChooserDelegate* _delegate = nullptr;
};
