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

enum UIEventSubtype : NSInteger {
    UIEventSubtypeNone = 0,
    UIEventSubtypeMotionShake = 1,
};

class UIEvent : public NSObject {
    VORN_DECLARE_CLASS(UIEvent)
public:
    UIEventType type() const { return _type; }
    UIEventSubtype subtype() const { return _subtype; }
    // Set by the application for a motion of the device.
    void setType_subtype(UIEventType type, UIEventSubtype subtype) {
        _type = type;
        _subtype = subtype;
    }
    NSTimeInterval timestamp() const { return _timestamp; }
    Ref<NSSet> allTouches() const;
    Ref<NSSet> touchesForView(UIView* view) const;
    Ref<NSSet> touchesForWindow(UIWindow* window) const;

    // Set by the application as the host reports fingers.
    void setTimestamp(NSTimeInterval timestamp) { _timestamp = timestamp; }
    void setTouches(NSSet* touches) { _touches = touches; }

private:
    UIEventType _type = UIEventTypeTouches;
    UIEventSubtype _subtype = UIEventSubtypeNone;
    NSTimeInterval _timestamp = 0;
    Ref<NSSet> _touches;
};
