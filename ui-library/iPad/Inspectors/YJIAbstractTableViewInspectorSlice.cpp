/*
 * Ties the life of one table to the slice's view and refits the table whenever its rows may have
 * changed. loadView makes the table, viewDidUnload and the destructor drop it, and each appearance
 * or interface update reloads it. Editing passes through setEditing_animated, which keeps slice
 * and table in step.
 */
#include "ui-library/iPad/Inspectors/YJIAbstractTableViewInspectorSlice.h"

#include "ui-library/iPad/Inspectors/YJIInspectorSliceTable.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"

VORN_DEFINE_CLASS(YJIAbstractTableViewInspectorSlice, YJIInspectorSlice)

YJIAbstractTableViewInspectorSlice::~YJIAbstractTableViewInspectorSlice() {
    YJIDropInspectorSliceTable(_tableView);
}

UITableView* YJIAbstractTableViewInspectorSlice::tableView() {
    // Asking for the view runs loadView if needed, and that fills _tableView.
    view();
    return _tableView;
}

void YJIAbstractTableViewInspectorSlice::loadView() {
    _tableView = YJIMakeInspectorSliceTable(this, this);
    setView(_tableView);
}

void YJIAbstractTableViewInspectorSlice::viewDidLoad() {
    YJIInspectorSlice::viewDidLoad();
    configureTableViewBackground(_tableView);
}

void YJIAbstractTableViewInspectorSlice::viewDidUnload() {
    YJIDropInspectorSliceTable(_tableView);
    YJIInspectorSlice::viewDidUnload();
}

void YJIAbstractTableViewInspectorSlice::viewWillAppear(bool animated) {
    YJIInspectorSlice::viewWillAppear(animated);
    YJIReloadAndFitInspectorSliceTable(_tableView);
}

void YJIAbstractTableViewInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    YJIReloadAndFitInspectorSliceTable(_tableView);
}

void YJIAbstractTableViewInspectorSlice::viewDidDisappear(bool animated) {
    // Goes through the slice's own setter rather than the table's, so that both leave editing
    // together.
    if (_tableView && _tableView->isEditing())
        setEditing_animated(false, false);
    YJIInspectorSlice::viewDidDisappear(animated);
}

void YJIAbstractTableViewInspectorSlice::setEditing_animated(bool editing, bool animated) {
    YJIInspectorSlice::setEditing_animated(editing, animated);
    // Without a loaded view there is no table, and only the slice's own state changes.
    if (_tableView)
        _tableView->setEditing_animated(editing, animated);
}
