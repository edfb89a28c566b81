/*
 * Defines the classes behind a detail row's item and its cell.
 */
#include "ui-library/iPad/Inspectors/YJIDetailInspectorSliceItem.h"

VORN_DEFINE_CLASS(YJIDetailInspectorSliceItem, NSObject)
VORN_DEFINE_CLASS(YJIDetailInspectorSliceTableViewCell, UITableViewCell)
