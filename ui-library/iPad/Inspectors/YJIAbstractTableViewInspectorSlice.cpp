#include "ui-library/iPad/Inspectors/YJIAbstractTableViewInspectorSlice.h"

#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"

VORN_DEFINE_CLASS(YJIAbstractTableViewInspectorSlice, YJIInspectorSlice)

YJIAbstractTableViewInspectorSlice::~YJIAbstractTableViewInspectorSlice() {
    dropTable();
}

void YJIAbstractTableViewInspectorSlice::dropTable() {
    if (!_tableView)
        return;
    _tableView->setDelegate(nullptr);
    _tableView->setDataSource(nullptr);
    _tableView = nullptr;
}

UITableView* YJIAbstractTableViewInspectorSlice::tableView() {
    view();
    return _tableView;
}

void YJIAbstractTableViewInspectorSlice::loadView() {
    _tableView = make<UITableView>(CGRectMake(0, 0, 320, 420), UITableViewStyleGrouped);
    _tableView->setDelegate(this);
    _tableView->setDataSource(this);
    setView(_tableView);
}

void YJIAbstractTableViewInspectorSlice::viewDidLoad() {
    YJIInspectorSlice::viewDidLoad();
    configureTableViewBackground(_tableView);
}

void YJIAbstractTableViewInspectorSlice::viewDidUnload() {
    dropTable();
    YJIInspectorSlice::viewDidUnload();
}

void YJIAbstractTableViewInspectorSlice::reloadAndFitTable() {
    if (!_tableView)
        return;
    _tableView->reloadData();
    YJITableViewAdjustHeightToFitContents(_tableView);
}

void YJIAbstractTableViewInspectorSlice::viewWillAppear(bool animated) {
    YJIInspectorSlice::viewWillAppear(animated);
    reloadAndFitTable();
}

void YJIAbstractTableViewInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    reloadAndFitTable();
}

void YJIAbstractTableViewInspectorSlice::viewDidDisappear(bool animated) {
    if (_tableView && _tableView->isEditing())
        setEditing_animated(false, false);
    YJIInspectorSlice::viewDidDisappear(animated);
}

void YJIAbstractTableViewInspectorSlice::setEditing_animated(bool editing, bool animated) {
    YJIInspectorSlice::setEditing_animated(editing, animated);
    if (_tableView)
        _tableView->setEditing_animated(editing, animated);
}
