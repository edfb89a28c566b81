#pragma once
// A grouped table whose rows push detail panes: a subclass says how many rows there are, fills
// each row's item and makes the pane a row pushes.
#include "platform/UIKit/UITableView.h"
#include "ui-library/iPad/Inspectors/YJIDetailInspectorSliceItem.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

class YJIDetailInspectorSlice : public YJIInspectorSlice, public UITableViewDataSource, public UITableViewDelegate {
    VORN_DECLARE_CLASS(YJIDetailInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;
    ~YJIDetailInspectorSlice() override;

    UITableView* tableView() const { return _tableView.get(); }
    void setTableView(UITableView* tableView) { _tableView = tableView; }

    // For subclasses.
    virtual NSUInteger itemCount() { return 1; }
    virtual void updateItem_atIndex(YJIDetailInspectorSliceItem*, NSUInteger) {}
    // Null: the objects of the pane on top.
    virtual Ref<NSArray> inspectedObjectsForItemAtIndex(NSUInteger) { return nullptr; }
    virtual Ref<NSString> placeholderTitleForItemAtIndex(NSUInteger) { return nullptr; }
    virtual Ref<NSString> placeholderValueForItemAtIndex(NSUInteger) { return nullptr; }
    virtual Ref<NSString> groupTitle() { return nullptr; }
    // Every subclass supplies it.
    virtual Ref<YJIInspectorPane> makeDetailsPaneForItemAtIndex(NSUInteger index);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;
    // Rows push their own panes.
    void showDetails(NSObject* sender) override;

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<NSString> tableView_titleForHeaderInSection(UITableView*, NSInteger) override { return groupTitle(); }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    Ref<UITableView> _tableView;
};
