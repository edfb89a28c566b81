#pragma once
// The one custom drawing of a task row: the task's name (bold for a project's own row, and for
// a task with children where the list styles action groups), its project or context beneath,
// a strike line through a completed task's name, attachment and note marks after the name and
// the start of the note fading out towards the right edge. Only the date label is a view of
// its own. The view highlights while a finger is down on it, opens the task's editor on a tap
// and shows a Cut/Copy/Paste/Focus menu on a long press; the menu's commands are the current
// list's.
#include "platform/UIKit/UIView.h"

class ActionCell;
class NSIndexPath;
class TQMTask;
class UIColor;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UILabel;

class ActionView : public UIView {
    VORN_DECLARE_CLASS(ActionView)
public:
    ActionView() : ActionView(CGRectZero, nullptr) {}
    // The cell is not owned; it forgets itself through invalidate() before it lets the view go.
    ActionView(CGRect frame, ActionCell* cell);
    ~ActionView() override;

    // The stretchable background of a task row.
    static UIImage* actionCellBackgroundImage();

    // Null once the task has been deleted or invalidated.
    TQMTask* action() const;
    void setAction(TQMTask* task);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    bool isSubtask() const { return _subtask; }
    void setSubtask(bool subtask);
    bool stylesActionGroups() const { return _stylesActionGroups; }
    void setStylesActionGroups(bool styles);
    NSString* dateString() const { return _dateString.get(); }
    void setDateString(NSString* dateString);
    UIColor* primaryColor() const { return _primaryColor.get(); }
    void setPrimaryColor(UIColor* color);
    NSString* containerName() const { return _containerName.get(); }
    void setContainerName(NSString* name);
    // Made by layout while the row has a date string.
    UILabel* dateLabel() const { return _dateLabel.get(); }

    // The cell's background image view.
    UIImageView* backgroundView() const;
    // Where the row sits in the current list's table; null when it is not there.
    Ref<NSIndexPath> indexPathInCurrentOutline() const;

    void redisplay();
    void invalidate() { _cell = nullptr; }
    ActionCell* cell() const { return _cell; }

    // Key paths on the row reach the task.
    id valueForUndefinedKey(NSString* key) override;

    void setFrame(CGRect frame) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

    bool canBecomeFirstResponder() override { return true; }
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;
    void copyItem(NSObject* sender);
    void cutItem(NSObject* sender);
    void pasteItem(NSObject* sender);
    void focusItem(NSObject* sender);

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;

    void handleLongPressGesture(UIGestureRecognizer* recognizer);
    void singleTap(UIGestureRecognizer* recognizer);
    // Shows the tap, then opens the task's editor (a project's editor for a project's own row).
    void presentEditor(NSObject* sender);
    // Highlights the row for a tenth of a second of the platform clock, showing it at once.
    void simulateTap();

    void scheduleDelayedDeselect();
    void cancelScheduledDelayedDeselect();

    UIGestureRecognizer* longPressGestureRecognizer() const { return _longPressGestureRecognizer.get(); }
    UIGestureRecognizer* singleTapGestureRecognizer() const { return _singleTapGestureRecognizer.get(); }

private:
    void drawRow();
    void showMenu();

    bool _selected = false;
    bool _isSimulatingTap = false;
    bool _subtask = false;
    bool _stylesActionGroups = false;
    Ref<TQMTask> _action;
    Ref<UIGestureRecognizer> _longPressGestureRecognizer;
    Ref<UIGestureRecognizer> _singleTapGestureRecognizer;
    ActionCell* _cell = nullptr;
    Ref<UIImage> _unselectedBackgroundImage;
    Ref<NSString> _dateString;
    Ref<UIColor> _primaryColor;
    Ref<NSString> _containerName;
    Ref<UILabel> _dateLabel;
};
