#pragma once
// What the application delivers at once: the touches that changed together, with the time of
// the change; every touch still down belongs to the event.
#include "platform/Foundation/NSSet.h"

class UIView;
class UIWindow;

enum UIEventType : NSInteger {
    UIEventTypeTouches = 0,
    UIEventTypeMotion = 1,
    UIEventTypeRemoteControl = 2,
};

class UIEvent : public NSObject {
    VORN_DECLARE_CLASS(UIEvent)
public:
    UIEventType type() const { return UIEventTypeTouches; }
    NSTimeInterval timestamp() const { return _timestamp; }
    Ref<NSSet> allTouches() const;
    Ref<NSSet> touchesForView(UIView* view) const;
    Ref<NSSet> touchesForWindow(UIWindow* window) const;

    // Set by the application as the host reports fingers.
    void setTimestamp(NSTimeInterval timestamp) { _timestamp = timestamp; }
    void setTouches(NSSet* touches) { _touches = touches; }

private:
    NSTimeInterval _timestamp = 0;
    Ref<NSSet> _touches;
};
