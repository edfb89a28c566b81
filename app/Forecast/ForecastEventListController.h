#pragma once
// The list in the forecast's events popover: one row per event (its title, its calendar's title
// and colour swatch); a row opens the event's details.
#include "platform/UIKit/UITableViewController.h"

class ForecastEventListController : public UITableViewController {
    VORN_DECLARE_CLASS(ForecastEventListController)
public:
    explicit ForecastEventListController(UITableViewStyle style = UITableViewStylePlain);

    NSArray* events() const { return _events; }
    void setEvents(NSArray* events);

    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

private:
    Ref<NSArray> _events;
};
