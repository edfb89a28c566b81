/*
 * Shows a content controller's view in a framed panel laid over the anchor's window, and takes it
 * away again. Presenting converts the anchor to window coordinates, picks a side, keeps the panel
 * inside the window and adds it between the content's appearance messages. The panel reference is
 * also the visible state: while it is set another present does nothing, and while it is null a
 * dismissal does nothing. The animated flags are ignored, so both take effect at once.
 */
#include "ui-toolkit/Popovers/YJIPopover.h"

#include <algorithm>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

VORN_DEFINE_CLASS(YJIPopover, NSObject)

namespace {

// A dark rounded frame round the content.
class YJIPopoverPanelView : public UIView {
    VORN_DECLARE_CLASS(YJIPopoverPanelView)
public:
    using UIView::UIView;
    // Fills the whole bounds; the content view lies on top as a subview, leaving a rim of
    // FrameWidth on each side.
    void drawRect(CGRect) override {
        CGContextRef context = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(context, 0.12, 0.14, 0.18, 0.96);
        CGContextBeginPath(context);
        HVAddRoundedRectToContext(context, bounds(), YJIPopover::FrameWidth);
        CGContextFillPath(context);
    }
};

}  // namespace

VORN_DEFINE_CLASS(YJIPopoverPanelView, UIView)

YJIPopover::YJIPopover(UIViewController* contentViewController) : _content(contentViewController) {}

// The window holds the panel as a subview, so dropping the reference alone would leave it on
// screen.
YJIPopover::~YJIPopover() {
    if (_panel)
        _panel->removeFromSuperview();
}

CGSize YJIPopover::popoverContentSize() const {
    // Both sides must be positive: a set size of 300 by 0 counts as unset, and the content's own
    // size is used.
    if (_contentSize.width > 0 && _contentSize.height > 0)
        return _contentSize;
    return _content ? _content->contentSizeForViewInPopover() : CGSizeZero;
}

void YJIPopover::presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRect rect, UIView* view,
                                                                               NSUInteger arrowDirections, bool) {
    UIWindow* window = view ? view->window() : nullptr;
    if (!window || !_content || _panel)
        return;
    const CGRect anchor = view->convertRect_toView(rect, window);
    const CGSize content = popoverContentSize();
    // Content of 200 by 100 gives a panel of 216 by 116.
    const CGSize outer = CGSizeMake(content.width + 2 * FrameWidth, content.height + 2 * FrameWidth);
    CGPoint origin;
    // The first permitted direction wins in the order up, down, left, right, with no test of
    // whether the panel fits there; none at all counts as up. For an anchor at 500,600 of 10 by 10
    // and a panel of 216 by 116, up gives x = 505 - 108 = 397 and y = 610 + 12 = 622.
    if (arrowDirections & YJIPopoverArrowDirectionUp || arrowDirections == 0)
        origin = CGPointMake(CGRectGetMidX(anchor) - outer.width / 2, CGRectGetMaxY(anchor) + ArrowLength);
    else if (arrowDirections & YJIPopoverArrowDirectionDown)
        origin = CGPointMake(CGRectGetMidX(anchor) - outer.width / 2, CGRectGetMinY(anchor) - ArrowLength - outer.height);
    else if (arrowDirections & YJIPopoverArrowDirectionLeft)
        origin = CGPointMake(CGRectGetMaxX(anchor) + ArrowLength, CGRectGetMidY(anchor) - outer.height / 2);
    else
        origin = CGPointMake(CGRectGetMinX(anchor) - ArrowLength - outer.width, CGRectGetMidY(anchor) - outer.height / 2);
    // Kept on screen.
    const CGRect screen = window->bounds();
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. A panel wider than the window therefore starts at its left edge; one of 216 in a
    // window of 768 can start at 552 at most.
    origin.x = std::clamp(origin.x, CGRectGetMinX(screen), std::max(CGRectGetMinX(screen), CGRectGetMaxX(screen) - outer.width));
    origin.y = std::clamp(origin.y, CGRectGetMinY(screen), std::max(CGRectGetMinY(screen), CGRectGetMaxY(screen) - outer.height));

    _panel = Ref<UIView>(make<YJIPopoverPanelView>(CGRectMake(origin.x, origin.y, outer.width, outer.height)));
    // The corners outside the rounded frame have to let the window show through.
    _panel->setOpaque(false);
    _panel->setBackgroundColor(UIColor::clearColor().get());
    UIView* contentView = _content->view();
    contentView->setFrame(CGRectMake(FrameWidth, FrameWidth, content.width, content.height));
    _panel->addSubview(contentView);
    // The panel is already set here, so content that asks during this message finds the popover
    // visible.
    sendMessage<void>(_content.get(), "viewWillAppear:", false);
    window->addSubview(_panel.get());
    sendMessage<void>(_content.get(), "viewDidAppear:", false);
}

void YJIPopover::presentPopoverFromBarButtonItem_permittedArrowDirections_animated(UIBarButtonItem* item,
                                                                                 NSUInteger arrowDirections,
                                                                                 bool animated) {
    UIView* anchor = item ? item->customView() : nullptr;
    if (!anchor && item)
        anchor = item->barView();
    // An item with neither a custom view nor a bar view offers no anchor, and nothing is shown.
    if (anchor)
        presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor->bounds(), anchor, arrowDirections,
                                                                        animated);
}

void YJIPopover::dismissPopoverAnimated(bool) {
    if (!_panel)
        return;
    // The messages to the content may lead to the last outside reference being dropped; this one
    // keeps the object alive to the end of the method.
    Ref<YJIPopover> hold = this;
    sendMessage<void>(_content.get(), "viewWillDisappear:", false);
    _content->view()->removeFromSuperview();
    _panel->removeFromSuperview();
    // Cleared before the last message, so content that hears viewDidDisappear: finds the popover
    // hidden and can present it again.
    _panel = nullptr;
    sendMessage<void>(_content.get(), "viewDidDisappear:", false);
}
