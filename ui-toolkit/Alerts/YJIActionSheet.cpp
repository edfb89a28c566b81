/*
 * Keeps a list of actions beside the sheet's buttons, with action i belonging to button i. The
 * three methods that add a button append its action straight after it, which keeps the two in
 * step. A dismissal empties the list, runs the chosen action if there is one, then posts the
 * notification.
 */
#include "ui-toolkit/Alerts/YJIActionSheet.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(YJIActionSheet, UIActionSheet)

YJIActionSheet::YJIActionSheet(NSString* identifier) : _identifier(identifier ? cast<NSString>(identifier->copy()) : nullptr) {}

YJIActionSheet::~YJIActionSheet() = default;

void YJIActionSheet::addAction(Action action) {
    if (!action)
        KZRaiseInvalidCall(this, "_addAction:", __FILE__, __LINE__, NS("Every button needs an action"));
    _actions.push_back(std::move(action));
}

void YJIActionSheet::addButtonWithTitle_forAction(NSString* title, Action action) {
    addButtonWithTitle(title);
    addAction(std::move(action));
}

void YJIActionSheet::setDestructiveButtonTitle_andAction(NSString* title, Action action) {
    setDestructiveButtonIndex(addButtonWithTitle(title));
    addAction(std::move(action));
}

void YJIActionSheet::setCancelButtonTitle_andAction(NSString* title, Action action) {
    setCancelButtonIndex(addButtonWithTitle(title));
    addAction(std::move(action));
}

void YJIActionSheet::setDelegate(UIActionSheetDelegate* delegate) {
    if (delegate)
        KZRaiseUnusedImplementation(this, "setDelegate:", "YJIActionSheet", __LINE__);
}

void YJIActionSheet::dismissWithClickedButtonIndex_animated(NSInteger index, bool animated) {
    // The action or an observer may release the last outside reference, and the sheet is still
    // used afterwards.
    Ref<YJIActionSheet> hold = this;
    UIActionSheet::dismissWithClickedButtonIndex_animated(index, animated);
    // Emptied before the action runs, so an action that dismisses the sheet again finds nothing to
    // run.
    std::vector<Action> actions = std::move(_actions);
    _actions.clear();
    // An index of -1, meaning no button, runs nothing.
    if (index >= 0 && index != cancelButtonIndex() && static_cast<size_t>(index) < actions.size())
        actions[static_cast<size_t>(index)]();
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIActionSheetDidDismissNotification, this);
}
