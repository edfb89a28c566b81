#pragma once
// A controller whose view is a table of the style it was made with, the controller its data
// source and delegate. The selection is cleared as the view is about to appear, unless told
// otherwise, and the editing mode passes to the table.
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIViewController.h"

class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    VORN_DECLARE_CLASS(UITableViewController)
public:
    explicit UITableViewController(UITableViewStyle style = UITableViewStylePlain) : _style(style) {}

    UITableView* tableView();
    void setTableView(UITableView* tableView) { setView(tableView); }
    bool clearsSelectionOnViewWillAppear = true;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void setEditing_animated(bool editing, bool animated) override;

    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 0; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath*) override { return nullptr; }

private:
    UITableViewStyle _style;
    bool _loadedData = false;
};
