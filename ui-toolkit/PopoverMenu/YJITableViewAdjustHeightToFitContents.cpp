#include "ui-toolkit/PopoverMenu/YJITableViewAdjustHeightToFitContents.h"

#include <algorithm>

void YJITableViewAdjustHeightToFitContents(UITableView* tableView) {
    if (!tableView)
        return;
    CGRect frame = tableView->frame();
    // An empty table fits in no height rather than a negative one.
    frame.size.height = std::max<CGFloat>(tableView->contentSize().height - 1, 0);
    tableView->setFrame(frame);
    tableView->setScrollEnabled(false);
}
