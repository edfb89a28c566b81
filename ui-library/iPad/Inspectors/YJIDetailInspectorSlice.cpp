/*
 * Shows a table with one disclosure row per item, where a tap opens a pane of details. Cells are
 * filled on demand: a new item gets defaults, updateItem_atIndex adjusts it, and its text, image
 * and enabled state go into the cell. The table is reloaded and refitted when the slice appears
 * and on each update. A tap passes through the enabled check before the subclass is asked for a
 * pane, which is then pushed on the inspector.
 */
#include "ui-library/iPad/Inspectors/YJIDetailInspectorSlice.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSliceTable.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

VORN_DEFINE_CLASS(YJIDetailInspectorSlice, YJIInspectorSlice)

namespace {

bool isEmptyText(NSString* string) {
    return !string || string->length() == 0;
}

// The detail text's own colour, taken from the first cell filled.
UIColor* defaultDetailTextColor(UITableViewCell* cell) {
    // Read once and kept for the whole process. It has to be taken before a cell is coloured, or
    // the placeholder grey could be remembered as the normal colour.
    static const Ref<UIColor> colour = cell->detailTextLabel()->textColor();
    return colour.get();
}

}  // namespace

YJIDetailInspectorSlice::~YJIDetailInspectorSlice() {
    // The table has this slice as data source and delegate, so it is dropped before the slice goes
    // away.
    YJIDropInspectorSliceTable(_tableView);
}

// A subclass must override this and return a pane, since the result is used without a null check.
Ref<YJIInspectorPane> YJIDetailInspectorSlice::makeDetailsPaneForItemAtIndex(NSUInteger) {
    KZRaiseAbstract(this, "makeDetailsPaneForItemAtIndex:");
}

void YJIDetailInspectorSlice::loadView() {
    _tableView = YJIMakeInspectorSliceTable(this, this);
    setView(_tableView);
}

void YJIDetailInspectorSlice::viewDidLoad() {
    YJIInspectorSlice::viewDidLoad();
    configureTableViewBackground(_tableView);
}

void YJIDetailInspectorSlice::viewDidUnload() {
    YJIDropInspectorSliceTable(_tableView);
    YJIInspectorSlice::viewDidUnload();
}

void YJIDetailInspectorSlice::viewWillAppear(bool animated) {
    YJIInspectorSlice::viewWillAppear(animated);
    YJIReloadAndFitInspectorSliceTable(_tableView);
}

void YJIDetailInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    YJIReloadAndFitInspectorSliceTable(_tableView);
}

void YJIDetailInspectorSlice::showDetails(NSObject*) {
    KZFinishPorting();
}

NSInteger YJIDetailInspectorSlice::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    return section == 0 ? static_cast<NSInteger>(itemCount()) : 0;
}

Ref<UITableViewCell> YJIDetailInspectorSlice::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                              NSIndexPath* indexPath) {
    const NSInteger r = row(indexPath);
    // The row number is the reuse identifier, so a cell comes back to the row it was made for: row
    // 2 asks for "2".
    Ref<NSString> identifier = NSString::stringWithFormat(NS("%ld"), static_cast<long>(r));
    Ref<YJIDetailInspectorSliceTableViewCell> cell =
        cast<YJIDetailInspectorSliceTableViewCell>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = make<YJIDetailInspectorSliceTableViewCell>(UITableViewCellStyleValue1, identifier);
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    }
    UIColor* detailColour = defaultDetailTextColor(cell);
    const NSUInteger index = static_cast<NSUInteger>(r);
    Ref<YJIDetailInspectorSliceItem> item = make<YJIDetailInspectorSliceItem>();
    // These are defaults: an item that updateItem_atIndex leaves alone shows the slice's title and
    // can be tapped.
    item->setTitle(title());
    item->setEnabled(true);
    updateItem_atIndex(item, index);

    UILabel* titleLabel = cell->textLabel();
    titleLabel->setFont(YJIInspectorTextWell::defaultLabelFont());
    if (isEmptyText(item->title())) {
        titleLabel->setText(placeholderTitleForItemAtIndex(index));
        titleLabel->setTextColor(YJIInspector::disabledLabelTextColor());
    } else {
        titleLabel->setText(item->title());
        titleLabel->setTextColor(UIColor::blackColor());
    }
    UILabel* valueLabel = cell->detailTextLabel();
    valueLabel->setFont(YJIInspectorTextWell::defaultFont());
    if (isEmptyText(item->value())) {
        valueLabel->setText(placeholderValueForItemAtIndex(index));
        valueLabel->setTextColor(YJIInspector::disabledLabelTextColor());
    } else {
        valueLabel->setText(item->value());
        // Set again on each fill, because a reused cell may still have the placeholder colour.
        valueLabel->setTextColor(detailColour);
    }
    if (item->image())
        cell->imageView()->setImage(item->image());
    // The cell carries the enabled state, which tableView_willSelectRowAtIndexPath reads later.
    cell->setEnabled(item->isEnabled());
    return cell;
}

Ref<NSIndexPath> YJIDetailInspectorSlice::tableView_willSelectRowAtIndexPath(UITableView* tableView,
                                                                             NSIndexPath* indexPath) {
    auto* cell = cast<YJIDetailInspectorSliceTableViewCell>(tableView->cellForRowAtIndexPath(indexPath));
    // Null refuses the selection, so a disabled row does not reach the method below.
    return cell && cell->isEnabled() ? Ref<NSIndexPath>(indexPath) : nullptr;
}

void YJIDetailInspectorSlice::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // Keeps the slice alive while the pane is made and pushed.
    Ref<YJIDetailInspectorSlice> hold = this;
    const NSUInteger index = static_cast<NSUInteger>(row(indexPath));
    Ref<YJIInspectorPane> pane = makeDetailsPaneForItemAtIndex(index);
    pane->setParentSlice(this);
    // The pane takes the text the row shows, which is the placeholder if the item had no title.
    // Without a cell the pane keeps its own title.
    if (UITableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath))
        pane->setTitle(cell->textLabel()->text());
    if (YJIInspector* inspector = this->inspector())
        inspector->pushPane_inspectingObjects(pane, inspectedObjectsForItemAtIndex(index));
    // The row is deselected even when there is no inspector to push the pane on.
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
}
