#pragma once
// Set-up of sync with a WebDAV server: the method row and the address field, with an
// informative text above and below the address. The address is stored as the document inside
// it ("Vornix.vornx" appended unless it names one); a password typed into it is never stored.
#include "app/Sync/SetUpLocationFieldController.h"

class SetUpWebDAVSyncController : public SetUpLocationFieldController {
    VORN_DECLARE_CLASS(SetUpWebDAVSyncController)
public:
    static constexpr NSInteger AddressSection = 1;

    SetUpWebDAVSyncController();

    UIView* syncSectionHeaderView() const { return _syncSectionHeaderView.get(); }
    UIView* syncSectionFooterView() const { return _syncSectionFooterView.get(); }

    void loadView() override;

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 2; }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 1; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView*, NSInteger section) override;
    Ref<UIView> tableView_viewForFooterInSection(UITableView*, NSInteger section) override;
    CGFloat tableView_heightForHeaderInSection(UITableView*, NSInteger section) override;
    CGFloat tableView_heightForFooterInSection(UITableView*, NSInteger section) override;

protected:
    NSInteger fieldSection() const override { return AddressSection; }
    void configureField(EditableLabeledValueCell* cell) override;
    bool storeLocation_error(NSString* text, Ref<NSError>* outError) override;
    Ref<NSString> storedLocationToRemember() override;

private:
    Ref<UIView> _syncSectionHeaderView;
    Ref<UIView> _syncSectionFooterView;
};
