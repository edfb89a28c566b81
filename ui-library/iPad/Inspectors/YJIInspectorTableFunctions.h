#pragma once
// Tables inside inspector slices: selection marks, cell colours by state, a grouped table's
// margins, and fitting a table's height to its rows.
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
// Fitting a table's height to its rows is the toolkit's, whose popover menu uses it too.
#include "ui-toolkit/PopoverMenu/YJITableViewAdjustHeightToFitContents.h"
// Cell colours by state are the toolkit's too, shared with the frame's version list.
#include "ui-toolkit/Views/YJITableViewCellBackgroundColor.h"

enum YJITableViewCellSelectionStyle : NSInteger {
    YJITableViewCellSelectionStyleCheckmark = 0,
    YJITableViewCellSelectionStyleDots = 1,
};

// A grouped table's margins around its cells; none for other styles.
UIEdgeInsets borderEdgeInsets(UITableView* tableView);

// The dot for the state: highlighted, selected, else normal.
Ref<UIImage> YJITableViewItemSelectionImage(NSUInteger controlState);
// Marks the cell as chosen or not in the style; other styles change nothing.
void YJITableViewCellShowSelection(UITableViewCell* cell, NSInteger selectionStyle, bool chosen);
// Deselects the selected row, animated, and shows it as the chosen one among the visible cells.
void YJITableViewFinishedReactingToSelection(UITableView* tableView, NSInteger selectionStyle);
