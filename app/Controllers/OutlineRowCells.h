#pragma once
// The views a list takes from the classes of its rows and headers: the cell of an action row,
// the header view of a content section and the cell of a nested node's row. The list decides
// what each shows; these functions only make the views and hand the settings on.
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UITableViewCell.h"

class OutlineNode;
class TQMTask;
class UIColor;

// What the list sets on an action row each time the row shows a task.
struct ActionRowSettings {
    TQMTask* task = nullptr;
    bool stylesActionGroups = false;
    UIColor* primaryColor = nullptr;
    // Set only in project lists; other rows keep the cell's own.
    bool setsIndentation = false;
    NSInteger indentationLevel = 0;
    CGFloat indentationWidth = 0;
    NSString* containerName = nullptr;
    NSString* dateString = nullptr;
};

namespace OutlineRowCells {

// The reuse identifier of action rows: the class name of their cell.
NSString* actionCellReuseIdentifier();
// A new action row cell, whose check box sends the action to the current list.
Ref<UITableViewCell> newActionCell(NSString* reuseIdentifier, SEL checkboxAction);
void setUpActionCell(UITableViewCell* cell, const ActionRowSettings& settings);

// The header of a content section, made for its node and handed each rebuild's node.
Ref<UIView> newSectionHeaderView(OutlineNode* node);
void setSectionHeaderViewNode(UIView* view, OutlineNode* node);

// The row of a node nested in a section.
Ref<UITableViewCell> newSectionHeaderCell(NSString* reuseIdentifier);
void setSectionHeaderCellNode(UITableViewCell* cell, OutlineNode* node);

}  // namespace OutlineRowCells
