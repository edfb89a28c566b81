#pragma once
// One finger on the screen, from the moment it comes down until it lifts or is cancelled: the
// view it came down in keeps it throughout, wherever it moves. Locations are kept in the
// window's coordinates and converted on request.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UITouchPhase.h"

class UIView;
class UIWindow;

class UITouch : public NSObject {
    VORN_DECLARE_CLASS(UITouch)
public:
    NSTimeInterval timestamp() const { return _timestamp; }
    UITouchPhase phase() const { return _phase; }
    NSUInteger tapCount() const { return _tapCount; }
    UIView* view() const;
    UIWindow* window() const;
    // In the view's coordinates; a null view means the window's.
    CGPoint locationInView(UIView* view) const;
    CGPoint previousLocationInView(UIView* view) const;
    // The gesture recognizers that receive the touch (of its view and the view's ancestors).
    NSArray* gestureRecognizers() const { return _gestureRecognizers.get(); }

    // Set by the application as the host reports the finger.
    void setPhase_location_timestamp(UITouchPhase phase, CGPoint windowLocation, NSTimeInterval timestamp);
    void setView(UIView* view);
    void setWindow(UIWindow* window);
    void setTapCount(NSUInteger count) { _tapCount = count; }
    void setGestureRecognizers(NSArray* recognizers) { _gestureRecognizers = NSMutableArray::arrayWithArray(recognizers); }
    void removeGestureRecognizer(NSObject* recognizer) {
        if (_gestureRecognizers)
            _gestureRecognizers->removeObjectIdenticalTo(recognizer);
    }
    // A recognizer took the touch from its view, which no longer receives it.
    bool isTakenByRecognizer() const { return _taken; }
    void setTakenByRecognizer() { _taken = true; }
    // Whether the view has received the touch's beginning.
    bool viewHasTouch() const { return _viewHasTouch; }
    void setViewHasTouch(bool has) { _viewHasTouch = has; }
    // Whether the touch's beginning waits for a recognizer that delays it.
    bool isBeganWithheld() const { return _beganWithheld; }
    void setBeganWithheld(bool withheld) { _beganWithheld = withheld; }
    CGPoint windowLocation() const { return _location; }

private:
    NSTimeInterval _timestamp = 0;
    UITouchPhase _phase = UITouchPhaseBegan;
    NSUInteger _tapCount = 1;
    CGPoint _location{};
    CGPoint _previousLocation{};
    Ref<NSObject> _view;
    Ref<NSObject> _window;
    Ref<NSMutableArray> _gestureRecognizers;
    bool _taken = false;
    bool _viewHasTouch = false;
    bool _beganWithheld = false;
};
