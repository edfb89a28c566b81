/*
 * Looks up the margins around a view's content and marks table rows as chosen.
 * YJIViewBorderEdgeInsets asks a view for its own margins and falls back on borderEdgeInsets for
 * tables. YJITableViewFinishedReactingToSelection passes each visible cell to
 * YJITableViewCellShowSelection, which sets a checkmark or a dot image.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"

#include "platform/UIKit/UIImageView.h"
#include "ui-library/iPad/Inspectors/YJIBorderEdgeInsets.h"

UIEdgeInsets borderEdgeInsets(UITableView* tableView) {
    if (tableView && tableView->style() == UITableViewStyleGrouped)
        return UIEdgeInsetsMake(10, 9, 11, 8);
    return UIEdgeInsetsMake(0, 0, 0, 0);
}

UIEdgeInsets YJIViewBorderEdgeInsets(UIView* view) {
    // A cast across to the interface, decided by the object's run-time type. It comes before the
    // table check, so a table with margins of its own keeps them; a null view fails both casts and
    // gets zero margins.
    if (auto* adopting = dynamic_cast<YJIBorderEdgeInsets*>(view))
        return adopting->borderEdgeInsets();
    if (auto* table = dynamic_cast<UITableView*>(view))
        return borderEdgeInsets(table);
    return UIEdgeInsetsMake(0, 0, 0, 0);
}

Ref<UIImage> YJITableViewItemSelectionImage(NSUInteger controlState) {
    // Compared as a whole value, so a combination of state bits gets the normal image.
    if (controlState == UIControlStateHighlighted)
        return UIImage::imageNamed(NS("YJITableViewItemSelection-Highlighted.png"));
    if (controlState == UIControlStateSelected)
        return UIImage::imageNamed(NS("YJITableViewItemSelection-Selected.png"));
    return UIImage::imageNamed(NS("YJITableViewItemSelection-Normal.png"));
}

void YJITableViewCellShowSelection(UITableViewCell* cell, NSInteger selectionStyle, bool chosen) {
    if (selectionStyle == YJITableViewCellSelectionStyleCheckmark) {
        cell->setAccessoryType(chosen ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
    } else if (selectionStyle == YJITableViewCellSelectionStyleDots) {
        cell->imageView()->setImage(YJITableViewItemSelectionImage(chosen ? UIControlStateSelected : UIControlStateNormal));
        cell->imageView()->setHighlightedImage(chosen ? YJITableViewItemSelectionImage(UIControlStateHighlighted) : nullptr);
    } else {
        return;
    }
    cell->setAccessibilityTraits(chosen ? UIAccessibilityTraitSelected : UIAccessibilityTraitNone);
}

void YJITableViewFinishedReactingToSelection(UITableView* tableView, NSInteger selectionStyle) {
    // Read before the row is deselected, since the table no longer names it afterwards.
    Ref<NSIndexPath> chosen = tableView->indexPathForSelectedRow();
    if (chosen)
        tableView->deselectRowAtIndexPath_animated(chosen, true);
    Ref<NSArray> cells = tableView->visibleCells();
    for (const id& object : *cells) {
        auto* cell = static_cast<UITableViewCell*>(object.get());
        Ref<NSIndexPath> path = tableView->indexPathForCell(cell);
        // With no selected row, every visible cell is shown as not chosen; cells off screen are
        // left alone.
        YJITableViewCellShowSelection(cell, selectionStyle, chosen && path && path->isEqual(chosen));
    }
}
