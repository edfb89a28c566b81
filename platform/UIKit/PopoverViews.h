#pragma once
// The views a shown popover puts into its window: a clear layer over the whole window that takes
// the taps outside the popover (passing those on passthrough views to the views below), and on it
// the popover itself, its body and arrow drawn in the neutral look around the content's view.
#include "platform/UIKit/PopoverGeometry.h"
#include "platform/UIKit/UIView.h"

class UIPopoverController;

namespace vorn_uikit {

class PopoverView : public UIView {
    VORN_DECLARE_CLASS(PopoverView)
public:
    PopoverView();
    // The view reaches out by the arrow's length on every side of the body, so that the arrow
    // draws inside it; only the body and the arrow take touches.
    void setPlacement(const PopoverPlacement& placement);
    const PopoverPlacement& placement() const { return _placement; }
    static CGRect frameForBody(CGRect body);

    bool pointInside_withEvent(CGPoint point, UIEvent* event) override;
    void drawRect(CGRect rect) override;

private:
    PopoverPlacement _placement;
};

class PopoverDismissalView : public UIView {
    VORN_DECLARE_CLASS(PopoverDismissalView)
public:
    PopoverDismissalView() = default;
    explicit PopoverDismissalView(UIPopoverController* controller);
    // The controller lets go before it goes away.
    void detach() { _controller = nullptr; }

    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void layoutSubviews() override;

private:
    UIPopoverController* _controller = nullptr;
};

}  // namespace vorn_uikit
