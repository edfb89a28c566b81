#pragma once
// An alert whose buttons each run an action instead of telling a delegate. Shown, it keeps
// itself alive until one action has run: from a tap, from cancelAnimated, from the system
// cancelling it, or from the application entering the background while it shows (which runs
// button 0's action: the cancel action, or the first added button's when there is no cancel
// button). After that it holds no alert view and no actions, so nothing runs twice.
//
// Action i belongs to button i: a cancel action needs a cancel button title, and every added
// button needs an action.
#include <functional>
#include <vector>

#include "platform/UIKit/UIAlertView.h"

class YJIAlert : public NSObject, public UIAlertViewDelegate {
    VORN_DECLARE_CLASS(YJIAlert)
public:
    using Action = std::function<void()>;

    YJIAlert(NSString* title, NSString* message, NSString* cancelButtonTitle, Action cancelAction);
    ~YJIAlert() override;

    void addButtonWithTitle_action(NSString* title, Action action);
    void show();
    // Button 0.
    void cancelAnimated(bool animated);
    void dismissWithClickedButtonIndex_animated(NSInteger index, bool animated);

    bool shouldCancelWhenApplicationEntersBackground() const { return _shouldCancelWhenApplicationEntersBackground; }
    void setShouldCancelWhenApplicationEntersBackground(bool cancel);

    // Null once an action has run.
    UIAlertView* alertView() const { return _alertView.get(); }

    void alertView_clickedButtonAtIndex(UIAlertView* alertView, NSInteger index) override;
    void alertViewCancel(UIAlertView* alertView) override;

private:
    void invokeActionForButtonIndex(NSInteger index);
    void applicationDidEnterBackground();
    void startObserving();
    void stopObserving();

    Ref<UIAlertView> _alertView;
    std::vector<Action> _actions;
    bool _shouldCancelWhenApplicationEntersBackground = true;
    bool _observing = false;
    // From show until an action has run.
    Ref<YJIAlert> _extraRetain;
};
