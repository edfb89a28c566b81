#include "app/Controllers/OutlineRowCells.h"

#include "app/Controllers/OutlineNode.h"
#include "model/TQMTask.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"

namespace OutlineRowCells {

namespace {

constexpr CGFloat TitleFontSize = 18;

Ref<NSString> nodeTitle(OutlineNode* node) { return node ? cast<NSString>(node->title().get()) : nullptr; }

}  // namespace

NSString* actionCellReuseIdentifier() { return NS("ActionCell"); }

Ref<UITableViewCell> newActionCell(NSString* reuseIdentifier, SEL) {
    return make<UITableViewCell>(UITableViewCellStyleDefault, reuseIdentifier);
}

void setUpActionCell(UITableViewCell* cell, const ActionRowSettings& settings) {
    UILabel* label = cell->textLabel();
    label->setText(cast<NSString>(settings.task ? settings.task->valueForKey(NS("name")).get() : nullptr));
    label->setTextColor(settings.primaryColor);
    if (settings.setsIndentation) {
        cell->setIndentationLevel(settings.indentationLevel);
        cell->setIndentationWidth(settings.indentationWidth);
    }
    cell->setNeedsLayout();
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
