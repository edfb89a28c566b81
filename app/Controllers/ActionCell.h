#pragma once
// The table cell of a task in an outline list: an ActionView drawing the task, a check box at
// the right that completes or reopens the task under the undo name "Completion", and a flag
// mark at the right edge for a flagged task or one inside a flagged container. The list sets
// the task, its colour, indentation, container name and date text; prepareForReuse clears
// them all. Rows scroll beneath the outline table's header band.
#include "app/Controllers/ActionView.h"
#include "app/Controllers/GutterView.h"
#include "app/Controllers/OutlineSubview.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UITableViewCell.h"

class ActionCell : public UITableViewCell, public OutlineSubview {
    VORN_DECLARE_CLASS(ActionCell)
public:
    static constexpr CGFloat RowHeight = 52;
    static constexpr CGFloat CheckboxWidth = 80;
    static constexpr CGFloat ActionViewInset = 28;
    // How far the check box's left edge lies from the cell's right edge.
    static constexpr CGFloat CheckboxInsetFromRight = 108;

    ActionCell() : ActionCell(UITableViewCellStyleDefault, nullptr) {}
    ActionCell(UITableViewCellStyle style, NSString* reuseIdentifier);
    ~ActionCell() override;

    ActionView* actionView() const { return _actionView.get(); }
    UIButton* checkboxButton() const { return _checkboxButton.get(); }
    // Sent to the current list, with the cell, after each press of the check box.
    SEL checkboxButtonAction() const { return _checkboxButtonAction; }
    void setCheckboxButtonAction(SEL action) { _checkboxButtonAction = action; }
    // The flag mark; null until the task is first flagged.
    GutterView* flagGutter() const { return _flagGutter.get(); }

    TQMTask* action() const { return _actionView->action(); }
    void setAction(TQMTask* task) { _actionView->setAction(task); }
    bool stylesActionGroups() const { return _actionView->stylesActionGroups(); }
    void setStylesActionGroups(bool styles) { _actionView->setStylesActionGroups(styles); }
    NSString* dateString() const { return _actionView->dateString(); }
    void setDateString(NSString* dateString) { _actionView->setDateString(dateString); }
    UIColor* primaryColor() const { return _actionView->primaryColor(); }
    void setPrimaryColor(UIColor* color) { _actionView->setPrimaryColor(color); }
    NSString* containerName() const { return _actionView->containerName(); }
    void setContainerName(NSString* name) { _actionView->setContainerName(name); }

    // The check box follows the task's completion; the drawing and layout are renewed.
    void redisplay();
    // Completes the task, or takes its completion back, under the undo name "Completion".
    void checkboxButtonPressed(NSObject* sender);

    void prepareForReuse() override;
    void willTransitionToState(NSUInteger state) override;
    void layoutSubviews() override;
    void setFrame(CGRect frame) override;
    bool shouldFloatAboveOutlineHeaderView() override { return false; }

private:
    void layoutEditingControls(CGRect bounds, CGFloat& extraWidth);
    void layoutFlag(CGRect bounds);

    Ref<ActionView> _actionView;
    Ref<UIButton> _checkboxButton;
    SEL _checkboxButtonAction;
    Ref<GutterView> _flagGutter;
};
