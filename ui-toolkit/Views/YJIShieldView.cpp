/*
 * Sizes a shield to a view and picks who answers a touch.
 */
#include "ui-toolkit/Views/YJIShieldView.h"

VORN_DEFINE_CLASS(YJIShieldView, UIView)

Ref<YJIShieldView> YJIShieldView::shieldViewWithView(UIView* view) {
    Ref<YJIShieldView> shield = make<YJIShieldView>(view->bounds());
    shield->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    return shield;
}

UIView* YJIShieldView::hitTest_withEvent(CGPoint point, UIEvent* event) {
    if (_passthroughViews) {
        for (NSObject* object : *_passthroughViews) {
            auto* passthrough = static_cast<UIView*>(object);
            // The point is in the shield's coordinates, so it is converted for each view; where
            // pass-through views overlap, the earlier in the array wins.
            if (UIView* hit = passthrough->hitTest_withEvent(convertPoint_toView(point, passthrough), event))
                return hit;
        }
    }
    return UIView::hitTest_withEvent(point, event);
}
