#pragma once
// The one presenter every undo popover goes through, so that the application can arbitrate
// between it and its own popovers. The base forwards each call to the application controller;
// the application installs a subclass of its own at launch.
#include "platform/UIKit/UIPopoverController.h"

class YJIUndoButtonPopoverHelper : public NSObject {
    VORN_DECLARE_CLASS(YJIUndoButtonPopoverHelper)
public:
    // The installed presenter, or a plain one made on first use and kept.
    static YJIUndoButtonPopoverHelper* sharedPopoverHelper();
    // Holds the presenter from now on, letting go of the previous one.
    static void setSharedPopoverHelper(YJIUndoButtonPopoverHelper* helper);

    virtual bool presentPopover_fromRect_inView_permittedArrowDirections_animated(UIPopoverController* popover,
                                                                                  CGRect rect, UIView* view,
                                                                                  NSUInteger arrowDirections,
                                                                                  bool animated);
    virtual bool presentPopover_fromBarButtonItem_permittedArrowDirections_animated(UIPopoverController* popover,
                                                                                    UIBarButtonItem* item,
                                                                                    NSUInteger arrowDirections,
                                                                                    bool animated);
    virtual void dismissPopover_animated(UIPopoverController* popover, bool animated);
    virtual void dismissPopoverAnimated(bool animated);
};
