#pragma once
// A reusable grouped screen for an application's own sync set-up: a sync-method row, and a Sync
// button (in the navigation bar, or in a footer with Cancel) enabled only while the text fields
// that a subclass names are filled in. Subclasses add sections, store their settings and start
// the sync.
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewController.h"
#include "platform/UIKit/UITextField.h"

class YJISetUpSyncBaseController : public UITableViewController {
    VORN_DECLARE_CLASS(YJISetUpSyncBaseController)
public:
    YJISetUpSyncBaseController();
    ~YJISetUpSyncBaseController() override;

    // A transparent image of the check mark's size, made once.
    static UIImage* clearCheckImage();
    // A wrapping 12 pt label in a 500 pt wide container, with the margins above and below.
    static Ref<UIView> informativeViewWithText_topMargin_bottomMargin(NSString* text, CGFloat topMargin,
                                                                      CGFloat bottomMargin);
    static Ref<UIView> informativeViewWithText(NSString* text) {
        return informativeViewWithText_topMargin_bottomMargin(text, 0, 0);
    }

    // Subclasses store their settings and start the sync; the base stops the program.
    virtual void saveSettingsAndSync();
    void cancel();
    void validateSyncButton();
    bool canSaveSettingsAndSync();
    // The value field of the editable cell with the tag in the row's content view; null without a row.
    UITextField* textFieldForEditableLabeledValueCellWithTag_inRowAtIndexPath(NSInteger tag, NSIndexPath* indexPath);

    // Hooks.
    virtual NSString* auxillaryNibName() { return nullptr; }
    virtual Ref<NSSet> textFieldsAffectingSyncButtonEnabledState();
    virtual void _updateLastSyncSettings() {}
    virtual bool _shouldUseFooterButtons() { return false; }

    UIBarButtonItem* syncBarButtonItem() const { return _syncBarButtonItem; }
    UILabel* titleLabel() const { return _titleLabel; }
    UIButton* syncButton() const { return _syncButton; }
    UIButton* cancelButton() const { return _cancelButton; }
    UIView* footerView() const { return _footerView; }
    UIView* tableHeaderView() const { return _tableHeaderView; }
    void setTableHeaderView(UIView* view) { _tableHeaderView = view; }
    UIView* tableFooterView() const { return _tableFooterView; }
    void setTableFooterView(UIView* view) { _tableFooterView = view; }
    NSString* syncMethodText() const { return _syncMethodText; }
    void setSyncMethodText(NSString* text) { _syncMethodText = text; }
    NSString* syncMethodDetailText() const { return _syncMethodDetailText; }
    void setSyncMethodDetailText(NSString* text) { _syncMethodDetailText = text; }
    bool showsSelectedModeCheckmark() const { return _showsSelectedModeCheckmark; }
    void setShowsSelectedModeCheckmark(bool shows) { _showsSelectedModeCheckmark = shows; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    NSInteger numberOfSectionsInTableView(UITableView* tableView) override { (void)tableView; return 1; }
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool answersHeightForRows() const override { return true; }
    CGFloat tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    void setObservingTextChanges(bool observe);

    Ref<UIBarButtonItem> _syncBarButtonItem;
    Ref<UILabel> _titleLabel;
    Ref<UIButton> _syncButton;
    Ref<UIButton> _cancelButton;
    Ref<UIView> _footerView;
    Ref<UIView> _tableHeaderView;
    Ref<UIView> _tableFooterView;
    Ref<NSString> _syncMethodText;
    Ref<NSString> _syncMethodDetailText;
    bool _showsSelectedModeCheckmark = true;
    bool _observingTextChanges = false;
};
