#pragma once
// The least of a popover controller that the undo menu and the application controller need
// while the platform has no popovers of its own: a content controller shown in a framed panel
// beside an anchor rectangle of a view, over the anchor's window, until it is dismissed. It tells
// its delegate of a dismissal it did not ask for only through the arbitration of
// YJIAppController, as nothing here dismisses by itself. Made to be replaced by the platform's
// popover controller, whose operations it names alike.
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIViewController.h"

class YJIPopover;

// The platform's numbers.
enum YJIPopoverArrowDirection : NSUInteger {
    YJIPopoverArrowDirectionUp = 1 << 0,
    YJIPopoverArrowDirectionDown = 1 << 1,
    YJIPopoverArrowDirectionLeft = 1 << 2,
    YJIPopoverArrowDirectionRight = 1 << 3,
    YJIPopoverArrowDirectionAny = 0xF,
};

// Every operation optional: the defaults do what not answering would.
class YJIPopoverDelegate {
public:
    virtual ~YJIPopoverDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(YJIPopover*) { return true; }
    virtual void popoverControllerDidDismissPopover(YJIPopover*) {}
};

class YJIPopover : public NSObject {
    VORN_DECLARE_CLASS(YJIPopover)
public:
    // How far the panel stands off its anchor, and its frame's width.
    static constexpr CGFloat ArrowLength = 12;
    static constexpr CGFloat FrameWidth = 8;

    explicit YJIPopover(UIViewController* contentViewController);
    ~YJIPopover() override;

    UIViewController* contentViewController() const { return _content.get(); }
    // Not held.
    YJIPopoverDelegate* delegate() const { return _delegate; }
    void setDelegate(YJIPopoverDelegate* delegate) { _delegate = delegate; }
    // The content's own size for popovers unless set.
    CGSize popoverContentSize() const;
    void setPopoverContentSize(CGSize size) { _contentSize = size; }

    bool isPopoverVisible() const { return _panel != nullptr; }
    // The rectangle is in the view's coordinates; the panel opens below it when the up arrow is
    // permitted, else above, left or right as permitted.
    void presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRect rect, UIView* view,
                                                                         NSUInteger arrowDirections, bool animated);
    // From the item's custom view, else from the view its bar shows it in.
    void presentPopoverFromBarButtonItem_permittedArrowDirections_animated(UIBarButtonItem* item,
                                                                           NSUInteger arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    // The panel while shown, for tests and pictures.
    UIView* panelView() const { return _panel.get(); }

private:
    Ref<UIViewController> _content;
    YJIPopoverDelegate* _delegate = nullptr;
    CGSize _contentSize = CGSizeZero;
    Ref<UIView> _panel;
};
