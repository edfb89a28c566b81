/*
 * Puts a table in place as the controller's view and keeps the two in step. loadView gives the new
 * table its source, its delegate and the current editing mode, and a later mode change is passed
 * straight on. The first appearance loads the rows; later ones may only drop the selection.
 */
#include "platform/UIKit/UITableViewController.h"

#include "platform/UIKit/UIScreen.h"

VORN_DEFINE_CLASS(UITableViewController, UIViewController)

UITableView* UITableViewController::tableView() {
    return cast<UITableView>(view());
}

void UITableViewController::loadView() {
    auto table = make<UITableView>(UIScreen::mainScreen()->applicationFrame(), _style);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setEditing(isEditing());
    setView(table.get());
}

void UITableViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    UITableView* table = tableView();
    if (!table)
        return;
    // The rows are read the first time the table shows; after that, only the selection is cleared.
    if (!_loadedData) {
        _loadedData = true;
        table->reloadData();
    } else if (clearsSelectionOnViewWillAppear) {
        if (Ref<NSIndexPath> selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath_animated(selected.get(), animated);
    }
}

void UITableViewController::setEditing_animated(bool editing, bool animated) {
    UIViewController::setEditing_animated(editing, animated);
    // Testing isViewLoaded first keeps a mode change from building the view early; loadView picks
    // the mode up when the table is made.
    if (isViewLoaded())
        if (UITableView* table = tableView())
            table->setEditing_animated(editing, animated);
}
