#include "app/Controllers/OutlineRowCells.h"

#include "app/Controllers/ActionCell.h"
#include "app/Controllers/OutlineNode.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"

namespace OutlineRowCells {

namespace {

constexpr CGFloat TitleFontSize = 18;

Ref<NSString> nodeTitle(OutlineNode* node) { return node ? cast<NSString>(node->title().get()) : nullptr; }

}  // namespace

NSString* actionCellReuseIdentifier() { return NS("ActionCell"); }

Ref<UITableViewCell> newActionCell(NSString* reuseIdentifier, SEL checkboxAction) {
    Ref<ActionCell> cell = make<ActionCell>(UITableViewCellStyleDefault, reuseIdentifier);
    cell->setCheckboxButtonAction(checkboxAction);
    return cell;
}

void setUpActionCell(UITableViewCell* tableCell, const ActionRowSettings& settings) {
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
    cell->redisplay();
}

Ref<UIView> newSectionHeaderView(OutlineNode* node) {
    Ref<UILabel> label = make<UILabel>(CGRectZero);
    label->setFont(UIFont::boldSystemFontOfSize(TitleFontSize));
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    setSectionHeaderViewNode(label.get(), node);
    return label;
}

void setSectionHeaderViewNode(UIView* view, OutlineNode* node) {
    if (auto* label = cast<UILabel>(view))
        label->setText(nodeTitle(node));
}

Ref<UITableViewCell> newSectionHeaderCell(NSString* reuseIdentifier) {
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, reuseIdentifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    return cell;
}

void setSectionHeaderCellNode(UITableViewCell* cell, OutlineNode* node) {
    cell->textLabel()->setText(nodeTitle(node));
    cell->setNeedsLayout();
}

}  // namespace OutlineRowCells
