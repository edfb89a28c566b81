#pragma once
// The grouped table the table slices show: made 320 by 420 with the slice as its data source and
// delegate, fitted to its rows after every reload, and cut loose from the slice when dropped.
#include "platform/UIKit/UITableView.h"

Ref<UITableView> YJIMakeInspectorSliceTable(UITableViewDataSource* dataSource, UITableViewDelegate* delegate);
void YJIReloadAndFitInspectorSliceTable(UITableView* table);
void YJIDropInspectorSliceTable(Ref<UITableView>& table);
