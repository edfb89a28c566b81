/*
 * Serves a table from an array of groups, one section each, with an optional help section after
 * the last. Section counts, rows, headers and sizing all ask the same help test, so they agree on
 * whether that section exists. Setters that change what the table shows end in a reload, which
 * does nothing until the view is loaded; appearing then catches up. A chosen row is stored in its
 * group first and announced afterwards, so receivers read the new choice.
 */
#include "app/Classes/Editors/OptionPickerController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Classes/Editors/CopiedString.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/LabeledCellFunctions.h"
#include "app/Classes/Editors/TargetAction.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UINavigationItem.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(OptionPickerController, UITableViewController)

namespace {

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

bool isEmpty(NSString* string) { return NSString_TQSimpleMatching::isEmptyString(string); }

}  // namespace

OptionPickerController::OptionPickerController(UITableViewStyle style)
    : UITableViewController(style),
      _tableStyle(style),
      _optionGroups(NSArray::arrayWithObject(make<OptionPickerGroup>().get())),
      _helpButtonTitle(EditorLocalizedString(NS("Learn More"))) {
    // The group is built in the initializer list, so its link back to the picker is made here.
    cast<OptionPickerGroup>(_optionGroups->objectAtIndex(0))->setOptionPicker(this);
}

OptionPickerController::~OptionPickerController() {
    // Groups may be held elsewhere and outlive the picker, so their links back are cleared.
    for (NSObject* group : *_optionGroups)
        cast<OptionPickerGroup>(group)->setOptionPicker(nullptr);
}

void OptionPickerController::setOptionGroups(NSArray* groups) {
    if (_optionGroups == groups)
        return;
    // Old groups are unlinked before new ones are linked. In the other order, a group present in
    // both arrays would end up without its picker.
    for (NSObject* group : *_optionGroups)
        cast<OptionPickerGroup>(group)->setOptionPicker(nullptr);
    // The copy keeps the section count steady if the caller later changes a mutable array. Null
    // becomes an empty array, so the other methods can count groups without a null check.
    _optionGroups = groups ? cast<NSArray>(groups->copy()) : NSArray::array();
    for (NSObject* group : *_optionGroups)
        cast<OptionPickerGroup>(group)->setOptionPicker(this);
    reloadTable();
}

// Null for no groups as well as for several; the one-group getters and setters below all rest on
// this.
OptionPickerGroup* OptionPickerController::onlyGroup() const {
    return _optionGroups->count() == 1 ? cast<OptionPickerGroup>(_optionGroups->objectAtIndex(0)) : nullptr;
}

// The help section's index equals the group count, so it gives null here: with one group, section
// 0 is the group and section 1 gives null.
OptionPickerGroup* OptionPickerController::groupAtIndex(NSInteger index) const {
    if (index < 0 || static_cast<NSUInteger>(index) >= _optionGroups->count())
        return nullptr;
    return cast<OptionPickerGroup>(_optionGroups->objectAtIndex(static_cast<NSUInteger>(index)));
}

NSArray* OptionPickerController::items() const {
    OptionPickerGroup* group = onlyGroup();
    return group ? group->items() : nullptr;
}

void OptionPickerController::setItems(NSArray* items) {
    if (OptionPickerGroup* group = onlyGroup())
        group->setItems(items);
}

NSString* OptionPickerController::itemsSectionTitle() const {
    OptionPickerGroup* group = onlyGroup();
    return group ? group->title() : nullptr;
}

void OptionPickerController::setItemsSectionTitle(NSString* title) {
    if (OptionPickerGroup* group = onlyGroup())
        group->setTitle(title);
}

NSInteger OptionPickerController::selectedItemIndex() const {
    OptionPickerGroup* group = onlyGroup();
    return group ? group->selectedItemIndex() : NSNotFound;
}

void OptionPickerController::setSelectedItemIndex(NSInteger index) {
    if (OptionPickerGroup* group = onlyGroup())
        group->setSelectedItemIndex(index);
}

OptionPickerItem* OptionPickerController::selectedItem() const {
    OptionPickerGroup* group = onlyGroup();
    return group ? group->selectedItem() : nullptr;
}

void OptionPickerController::setShowsSelectedItem(bool shows) {
    if (shows == _showsSelectedItem)
        return;
    _showsSelectedItem = shows;
    // The checkmark and text colour are applied while cells are built, so a reload is needed to
    // add or remove them.
    reloadTable();
}

void OptionPickerController::setHelpText(NSString* text) {
    // The identity test also covers null to null; the value test spares a reload for an equal
    // string.
    if (_helpText == text || (_helpText && text && _helpText->isEqual(text)))
        return;
    _helpText = copiedString(text);
    // Gaining or losing the text can add or remove a whole section, so the entire table reloads.
    reloadTable();
}

void OptionPickerController::setHelpButtonTitle(NSString* title) {
    if (_helpButtonTitle == title || (_helpButtonTitle && title && _helpButtonTitle->isEqual(title)))
        return;
    _helpButtonTitle = copiedString(title);
    reloadTable();
}

// Uses the stored style, so asking does not load the view.
bool OptionPickerController::showsHelpSection() const {
    return tableStyle() == UITableViewStyleGrouped && !isEmpty(_helpText.get()) && !isEmpty(_helpButtonTitle.get());
}

void OptionPickerController::reloadTable() {
    if (!isViewLoaded())
        return;
    // Also drops the header view when the help section has just gone, which the reload by itself
    // would not do.
    updateHelpHeader();
    tableView()->reloadData();
}

bool OptionPickerController::isHelpSection(NSInteger section) const {
    return showsHelpSection() && section == static_cast<NSInteger>(_optionGroups->count());
}

void OptionPickerController::updateHelpHeader() {
    if (!showsHelpSection()) {
        _helpHeader.reset();
        return;
    }
    // The header depends on the table's bounds and the popover's width as well as the text, so
    // callers refresh it before reading its view or height.
    _helpHeader.update(_helpText.get(), tableView()->bounds(), contentSizeForViewInPopover().width);
}

CGSize OptionPickerController::idealSize() {
    // The largest finite float fits CGFloat whether that is a float or a double, and leaves the
    // limits in sizeThatFits without effect.
    const CGFloat largest = std::numeric_limits<float>::max();
    return sizeThatFits(CGSizeMake(largest, largest));
}

// Loads the view if needed, since row heights and cells come from the table. Three plain rows of
// 44 points without cells give 0 + 26 + 24 = 50, raised to 200 wide, and 3 * 44 - 1 = 131 high.
CGSize OptionPickerController::sizeThatFits(CGSize size) {
    UITableView* table = tableView();
    OptionPickerGroup* group = groupAtIndex(0);
    NSArray* items = group ? group->items() : nullptr;
    const NSUInteger rows = items ? items->count() : 0;
    CGFloat width = 0;
    for (NSUInteger row = 0; row < rows; ++row) {
        auto* item = cast<OptionPickerItem>(items->objectAtIndex(row));
        // The table returns a cell only for a row it is currently showing. Other rows add no text
        // width, so the result depends on what has been laid out.
        UITableViewCell* cell =
            table->cellForRowAtIndexPath(indexPathForRow_inSection(static_cast<NSInteger>(row), 0).get());
        CGFloat rowWidth = 0;
        if (cell) {
            cell->layoutIfNeeded();
            // Title and detail are stacked in the subtitle style, so the wider one counts, not
            // their sum.
            if (item->title())
                rowWidth = std::max(rowWidth, cell->textLabel()->sizeThatFits(size).width);
            if (item->detailText())
                rowWidth = std::max(rowWidth, cell->detailTextLabel()->sizeThatFits(size).width);
        }
        // The image stands beside the text, so its width is added; without a cell only the 4-point
        // gap is.
        if (item->image())
            rowWidth += (cell ? cell->imageView()->sizeThatFits(size).width : 0) + ImageGap;
        width = std::max(width, rowWidth);
    }
    CGFloat height = static_cast<CGFloat>(rows) * table->rowHeight() - 1;
    if (tableStyle() == UITableViewStyleGrouped) {
        width += GroupedStyleMargin;
        height += GroupedStyleMargin;
    }
    if (group && group->title())
        height += table->rectForHeaderInSection(0).size.height;
    if (showsHelpSection()) {
        // The paragraph and its button row show below the options.
        updateHelpHeader();
        height += _helpHeader.view()->frame().size.height + table->rowHeight();
    }
    width += RowTextMargin + (_showsSelectedItem ? CheckmarkWidth : 0);
    // The floor is applied last and so beats the bound: a bound of 150 still gives 200. The height
    // has no such floor.
    width = std::max(std::min(width, size.width), MinimumWidth);
    height = std::min(height, size.height);
    return CGSizeMake(width, height);
}

void OptionPickerController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    UITableView* table = tableView();
    if (isPad()) {
        const NSInteger rows = numberOfSectionsInTableView(table) > 0 ? tableView_numberOfRowsInSection(table, 0) : 0;
        table->setScrollEnabled(table->bounds().size.height < static_cast<CGFloat>(rows) * table->rowHeight() - 1);
    } else if (UIView* title = navigationItem()->titleView()) {
        // Adds the trait to those the title view already has.
        title->setAccessibilityTraits(title->accessibilityTraits() | UIAccessibilityTraitSummaryElement);
    }
    // Changes made before the view loaded skipped their reload, so the header and rows are brought
    // up to date here.
    updateHelpHeader();
    table->reloadData();
}

bool OptionPickerController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

NSInteger OptionPickerController::numberOfSectionsInTableView(UITableView*) {
    return static_cast<NSInteger>(_optionGroups->count()) + (showsHelpSection() ? 1 : 0);
}

NSInteger OptionPickerController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    if (isHelpSection(section))
        return 1;
    OptionPickerGroup* group = groupAtIndex(section);
    // A section outside the groups has no rows.
    return group ? static_cast<NSInteger>(group->items()->count()) : 0;
}

Ref<UITableViewCell> OptionPickerController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                              NSIndexPath* indexPath) {
    if (isHelpSection(section(indexPath))) {
        // Made without a reuse identifier, so this centred cell never comes back from the queue as
        // an option's cell.
        Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
        cell->textLabel()->setText(_helpButtonTitle.get());
        cell->textLabel()->setTextAlignment(NSTextAlignmentCenter);
        cell->setAccessibilityLabel(_helpButtonTitle.get());
        return cell;
    }
    // Assumes the table asks only for rows it was told about; the group is not checked for null.
    OptionPickerGroup* group = groupAtIndex(section(indexPath));
    auto* item = cast<OptionPickerItem>(group->items()->objectAtIndex(static_cast<NSUInteger>(row(indexPath))));
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(ItemReuseIdentifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, ItemReuseIdentifier);
    // A reused cell still carries its former row's state, so everything set below for a chosen row
    // is first put back to plain. Without that, checkmarks and colours would turn up on other
    // rows.
    cell->textLabel()->setText(item->title());
    cell->textLabel()->setTextColor(UIColor::blackColor().get());
    cell->imageView()->setImage(item->image());
    cell->detailTextLabel()->setText(item->detailText());
    cell->setAccessibilityLabel(item->title());
    cell->setAccessibilityHint(item->detailText());
    cell->setAccessibilityValue(nullptr);
    cell->setAccessoryType(UITableViewCellAccessoryNone);
    cell->setAccessoryView(nullptr);
    // With nothing chosen the index is NSNotFound, which matches no row.
    if (_showsSelectedItem && row(indexPath) == group->selectedItemIndex()) {
        SetCheckmarkAccessoryView(cell.get());
        cell->textLabel()->setTextColor(UIColor_VornExtensions::selectedOptionColor().get());
        cell->setAccessibilityValue(EditorLocalizedString(NS("Selected")).get());
    }
    return cell;
}

Ref<NSString> OptionPickerController::tableView_titleForHeaderInSection(UITableView*, NSInteger section) {
    OptionPickerGroup* group = groupAtIndex(section);
    // The help section has no group and so no title; its text comes from the header view instead.
    if (tableStyle() != UITableViewStyleGrouped || !group)
        return nullptr;
    return group->title();
}

CGFloat OptionPickerController::tableView_heightForHeaderInSection(UITableView*, NSInteger section) {
    if (isHelpSection(section)) {
        updateHelpHeader();
        // Measured rather than fixed, because the help paragraph wraps to the available width.
        return _helpHeader.view()->frame().size.height;
    }
    OptionPickerGroup* group = groupAtIndex(section);
    if (tableStyle() != UITableViewStyleGrouped || !group || isEmpty(group->title()))
        return 0;
    return GroupTitleHeaderHeight;
}

Ref<UIView> OptionPickerController::tableView_viewForHeaderInSection(UITableView*, NSInteger section) {
    // Without a view the table falls back on the title string for the option sections.
    if (!isHelpSection(section))
        return nullptr;
    updateHelpHeader();
    return _helpHeader.view();
}

void OptionPickerController::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // An action may dismiss the picker and release its last owner; this keeps it alive until the
    // remaining messages are sent.
    Ref<OptionPickerController> hold = this;
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    if (isHelpSection(section(indexPath))) {
        sendActionToTarget(_helpButtonAction, _helpButtonTarget, this);
        // The help row is no choice: the selection stays and the picker's own action is not sent.
        return;
    }
    // Held because the picker's action may replace the groups before this group's own action is
    // sent.
    Ref<OptionPickerGroup> group = groupAtIndex(section(indexPath));
    if (!group)
        return;
    group->setSelectedItemIndex(row(indexPath));
    if (_showsSelectedItem)
        tableView->reloadData();
    // Read before anything is sent, so the option told is the one tapped even if a receiver
    // changes the selection or the items.
    Ref<OptionPickerItem> item = group->selectedItem();
    sendActionToTarget(_action, _target, this);
    sendActionToTarget(group->action(), group->target(), group.get());
    if (item)
        sendActionToTarget(item->action(), item->target(), item.get());
}
