/*
 * Creates, refreshes and releases a slice's table; the two functions that take a table ignore
 * null.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorSliceTable.h"

#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"

Ref<UITableView> YJIMakeInspectorSliceTable(UITableViewDataSource* dataSource, UITableViewDelegate* delegate) {
    Ref<UITableView> table = make<UITableView>(CGRectMake(0, 0, 320, 420), UITableViewStyleGrouped);
    table->setDelegate(delegate);
    table->setDataSource(dataSource);
    return table;
}

void YJIReloadAndFitInspectorSliceTable(UITableView* table) {
    if (!table)
        return;
    table->reloadData();
    YJITableViewAdjustHeightToFitContents(table);
}

void YJIDropInspectorSliceTable(Ref<UITableView>& table) {
    if (!table)
        return;
    // Both links are cut before the reference goes, since a superview may keep the table alive
    // longer.
    table->setDelegate(nullptr);
    table->setDataSource(nullptr);
    table = nullptr;
}
