#pragma once
// The entry to import and export: a short table of destinations, in a popover from a toolbar
// button for import (with a row that restores the sample documents) or in a form sheet for export.
// A destination with a known account goes straight on to the remote list or the format chooser;
// one without goes to the sign-in screen.
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableViewController.h"
#include "foundation/Preferences/TQPreference.h"

class YJISyncMenuController : public UITableViewController, public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(YJISyncMenuController)
public:
    YJISyncMenuController();
    ~YJISyncMenuController() override;

    // Opens the export menu as a form sheet.
    static void displayInSheet();
    // The address in the preference's text; null for none or text that is no address.
    static Ref<NSURL> _urlFromPreference(TQPreference* preference);

    bool isExporting() const { return _isExporting; }
    void setIsExporting(bool exporting) { _isExporting = exporting; }
    UIPopoverController* menuPopoverController() const { return _menuPopoverController; }

    // Opens the import menu from the item, or closes it when it shows.
    void showMenuFromBarItem(UIBarButtonItem* item);
    void cancel(NSObject* sender);
    void _discardMenu();

    void viewDidLoad() override;
    void viewDidUnload() override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;
    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    Ref<UIPopoverController> _menuPopoverController;
    Ref<UINavigationController> _menuNavigationController;
    bool _isExporting = false;
};
