#pragma once
// The details of one event, as a grouped table: its title with its day and times (or "all-day"),
// then its calendar. Editing the event is not offered here: allowsEditing is kept for callers
// that set it, and the screen shows no edit button either way.
#include "platform/EventKit/EKEvent.h"
#include "platform/UIKit/UITableViewController.h"

class EKEventViewController : public UITableViewController {
    VORN_DECLARE_CLASS(EKEventViewController)
public:
    EKEventViewController();

    EKEvent* event() const { return _event.get(); }
    void setEvent(EKEvent* event);
    bool allowsEditing() const { return _allowsEditing; }
    void setAllowsEditing(bool allows) { _allowsEditing = allows; }

    // The row of the day and times: "<day> from <time> to <time>", "<day>, all-day", or both
    // days with their times for an event that ends on a later day.
    Ref<NSString> whenText() const;

    NSInteger numberOfSectionsInTableView(UITableView*) override { return _event ? 2 : 0; }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(UITableView*, NSIndexPath*) override { return nullptr; }

private:
    Ref<EKEvent> _event;
    bool _allowsEditing = true;
};
