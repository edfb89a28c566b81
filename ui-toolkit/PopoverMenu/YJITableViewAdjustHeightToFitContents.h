#pragma once
// Fits a table's frame to its rows: the origin and width stay, the height becomes the content's
// height less the last separator's point, and the table no longer scrolls.
#include "platform/UIKit/UITableView.h"

void YJITableViewAdjustHeightToFitContents(UITableView* tableView);
