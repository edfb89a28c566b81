#pragma once
// An action sheet whose buttons each run an action instead of telling a delegate; it has no
// delegate (setting one other than null stops the program). Its identifier names it for its
// owner. Each dismissal posts YJIActionSheetDidDismissNotification with the sheet as object,
// whatever ended it; the cancel button's action never runs, and after the first dismissal no
// action runs again.
#include <functional>
#include <vector>

#include "platform/UIKit/UIActionSheet.h"

inline constexpr NSString* YJIActionSheetDidDismissNotification = NS("YJIActionSheetDidDismissNotification");

class YJIActionSheet : public UIActionSheet {
    VORN_DECLARE_CLASS(YJIActionSheet)
public:
    using Action = std::function<void()>;

    explicit YJIActionSheet(NSString* identifier);
    ~YJIActionSheet() override;

    NSString* identifier() const { return _identifier.get(); }

    void addButtonWithTitle_forAction(NSString* title, Action action);
    void setDestructiveButtonTitle_andAction(NSString* title, Action action);
    void setCancelButtonTitle_andAction(NSString* title, Action action);

    void setDelegate(UIActionSheetDelegate* delegate) override;
    void dismissWithClickedButtonIndex_animated(NSInteger index, bool animated) override;

private:
    void addAction(Action action);

    Ref<NSString> _identifier;
    std::vector<Action> _actions;
};
