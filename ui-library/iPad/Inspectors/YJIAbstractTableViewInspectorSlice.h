#pragma once
// The base of slices that hold a grouped table: the table is fitted to its rows after every
// reload, so that the stacked pane scrolls instead of it.
#include "platform/UIKit/UITableView.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

class YJIAbstractTableViewInspectorSlice : public YJIInspectorSlice,
                                           public UITableViewDataSource,
                                           public UITableViewDelegate {
    VORN_DECLARE_CLASS(YJIAbstractTableViewInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;
    ~YJIAbstractTableViewInspectorSlice() override;

    // Loads the view when needed.
    UITableView* tableView();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void setEditing_animated(bool editing, bool animated) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;

    CGFloat tableView_heightForFooterInSection(UITableView*, NSInteger) override { return 12; }

private:
    Ref<UITableView> _tableView;
};
