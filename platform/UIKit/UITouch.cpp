/*
 * Records each report of a finger and answers location queries by converting from the touch's
 * window to the view asked about.
 */
#include "platform/UIKit/UITouch.h"

#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(UITouch, NSObject)

UIView* UITouch::view() const {
    return static_cast<UIView*>(_view.get());
}

UIWindow* UITouch::window() const {
    return static_cast<UIWindow*>(_window.get());
}

void UITouch::setView(UIView* view) {
    _view = view;
}

void UITouch::setWindow(UIWindow* window) {
    _window = window;
}

void UITouch::setPhase_location_timestamp(UITouchPhase phase, CGPoint windowLocation, NSTimeInterval timestamp) {
    // Read before _location is overwritten. A new touch has no earlier point, so both locations
    // start equal and show no movement.
    _previousLocation = phase == UITouchPhaseBegan ? windowLocation : _location;
    _location = windowLocation;
    _phase = phase;
    _timestamp = timestamp;
}

namespace {
CGPoint fromWindow(const UITouch* touch, CGPoint point, UIView* view) {
    UIWindow* window = touch->window();
    // With no window to convert from, or none needed, the point stays in window coordinates.
    if (!view || !window || view == window)
        return point;
    return view->convertPoint_fromView(point, window);
}
}  // namespace

CGPoint UITouch::locationInView(UIView* view) const {
    return fromWindow(this, _location, view);
}

CGPoint UITouch::previousLocationInView(UIView* view) const {
    return fromWindow(this, _previousLocation, view);
}
