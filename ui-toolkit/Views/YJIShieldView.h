#pragma once
// Covers a view and swallows its touches, except over the pass-through views, which answer the
// touches over them themselves. Made the size of the view it shields and growing with it; the
// caller adds it where it is wanted.
#include "platform/UIKit/UIView.h"

class YJIShieldView : public UIView {
    VORN_DECLARE_CLASS(YJIShieldView)
public:
    using UIView::UIView;

    static Ref<YJIShieldView> shieldViewWithView(UIView* view);

    NSArray* passthroughViews() const { return _passthroughViews.get(); }
    void setPassthroughViews(NSArray* views) { _passthroughViews = views; }

    // The first pass-through view that hit-tests the point answers; otherwise the shield's own
    // hit test, so every other touch ends at the shield.
    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;

private:
    Ref<NSArray> _passthroughViews;
};
