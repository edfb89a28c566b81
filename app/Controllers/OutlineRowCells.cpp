/*
 * Makes the cells and header view for outline rows and fills them in, so that a list can work with
 * plain UITableViewCell and UIView pointers. A make function is paired with a set-up function that
 * casts the pointer back to the concrete class and passes the node or settings on.
 */
#include "app/Controllers/OutlineRowCells.h"

#include "app/Controllers/ActionCell.h"
#include "app/Controllers/OutlineNode.h"
#include "app/Controllers/SectionHeaderCell.h"
#include "app/Controllers/SectionHeaderView.h"

namespace OutlineRowCells {

NSString* actionCellReuseIdentifier() { return NS("ActionCell"); }

Ref<UITableViewCell> newActionCell(NSString* reuseIdentifier, SEL checkboxAction) {
    Ref<ActionCell> cell = make<ActionCell>(UITableViewCellStyleDefault, reuseIdentifier);
    cell->setCheckboxButtonAction(checkboxAction);
    return cell;
}

void setUpActionCell(UITableViewCell* tableCell, const ActionRowSettings& settings) {
    // Unlike the node setters below, the cast's result is used without a test, so the cell must be
    // an ActionCell, as newActionCell makes.
    auto* cell = cast<ActionCell>(tableCell);
    cell->setStylesActionGroups(settings.stylesActionGroups);
    cell->setAction(settings.task);
    cell->setPrimaryColor(settings.primaryColor);
    if (settings.setsIndentation) {
        cell->setIndentationLevel(settings.indentationLevel);
        cell->setIndentationWidth(settings.indentationWidth);
    }
    cell->setContainerName(settings.containerName);
    cell->setSelected(false);
    cell->setDateString(settings.dateString);
    // Comes last, once the setters above have given the cell this row's values.
    cell->redisplay();
}

Ref<UIView> newSectionHeaderView(OutlineNode* node) {
    Ref<SectionHeaderView> header = make<SectionHeaderView>(CGRectZero);
    header->setOutlineNode(node);
    return header;
}

void setSectionHeaderViewNode(UIView* view, OutlineNode* node) {
    if (auto* header = cast<SectionHeaderView>(view))
        header->setOutlineNode(node);
}

Ref<UITableViewCell> newSectionHeaderCell(NSString* reuseIdentifier) {
    return make<SectionHeaderCell>(UITableViewCellStyleDefault, reuseIdentifier);
}

void setSectionHeaderCellNode(UITableViewCell* cell, OutlineNode* node) {
    if (auto* headerCell = cast<SectionHeaderCell>(cell))
        headerCell->setOutlineNode(node);
}

}  // namespace OutlineRowCells
