#pragma once
// The set-up screen for syncing with a WebDAV server: the base's sync-method row and an address
// row, shown between an explanation and a warning; Sync is enabled only while the address is
// filled in. An application stores the settings and starts the sync in its subclass.
#include "foundation/Preferences/TQPreference.h"
#include "ui-library/iPad/Sync/YJIEditableLabeledValueCell.h"
#include "ui-library/iPad/Sync/YJISetUpSyncBaseController.h"

class YJISetUpWebDAVSyncController : public YJISetUpSyncBaseController, public YJIEditableLabeledValueCellDelegate {
    VORN_DECLARE_CLASS(YJISetUpWebDAVSyncController)
public:
    static constexpr NSInteger AddressCellTag = 5000;

    YJISetUpWebDAVSyncController();

    UIView* syncSectionHeaderView() const { return _syncSectionHeaderView; }
    UIView* syncSectionFooterView() const { return _syncSectionFooterView; }
    // The address field, once its row exists.
    UITextField* addressField();

    Ref<NSSet> textFieldsAffectingSyncButtonEnabledState() override;
    // Does nothing here; an application's subclass stores the address and syncs.
    void saveSettingsAndSync() override {}
    bool editableLabeledValueCell_textFieldShouldReturn(YJIEditableLabeledValueCell* cell, UITextField* field) override;

    void viewDidLoad() override;
    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    CGFloat tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) override;
    CGFloat tableView_heightForFooterInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForFooterInSection(UITableView* tableView, NSInteger section) override;

private:
    TQPreference* _webDAVSyncURLPreference;
    Ref<UIView> _syncSectionHeaderView;
    Ref<UIView> _syncSectionFooterView;
};
