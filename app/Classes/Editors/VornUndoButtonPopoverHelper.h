#pragma once
// The application's presenter of the undo button's popovers: it presents them itself and keeps
// at most one on screen, dismissing the one it showed before it shows another. Installed as the
// shared helper at launch. Main thread only.
#include "ui-toolkit/Undo/YJIUndoButtonPopoverHelper.h"

class VornUndoButtonPopoverHelper : public YJIUndoButtonPopoverHelper {
    VORN_DECLARE_CLASS(VornUndoButtonPopoverHelper)
public:
    ~VornUndoButtonPopoverHelper() override;

    // Makes a helper and installs it as the shared one, which keeps it.
    static void createSharedInstance();

    // NO, doing nothing, when the popover is the current one and already on screen.
    bool presentPopover_fromBarButtonItem_permittedArrowDirections_animated(UIPopoverController* popover,
                                                                            UIBarButtonItem* item,
                                                                            NSUInteger arrowDirections,
                                                                            bool animated) override;
    // Not provided: the undo button presents only from its bar button item.
    [[noreturn]] bool presentPopover_fromRect_inView_permittedArrowDirections_animated(UIPopoverController* popover,
                                                                                        CGRect rect, UIView* view,
                                                                                        NSUInteger arrowDirections,
                                                                                        bool animated) override;
    // Dismisses the current popover; forgets it only when it is the one given.
    void dismissPopover_animated(UIPopoverController* popover, bool animated) override;
    void dismissPopoverAnimated(bool animated) override;

    UIPopoverController* currentPopoverController() const { return _currentPopoverController.get(); }
    void setCurrentPopoverController(UIPopoverController* popover) { _currentPopoverController = popover; }

private:
    Ref<UIPopoverController> _currentPopoverController;
};
