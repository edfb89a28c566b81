#pragma once
// What a host hands the application: input and the changes of the application's situation, each
// stamped with the clock's time.
#include <string>

#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSString.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UITouchPhase.h"

enum class HostEventType {
    Touch,
    Key,
    Text,
    Rotate,
    // The window gained or lost the focus.
    BecomeActive,
    ResignActive,
    // The window was hidden away (minimised) or shown again.
    EnterBackground,
    EnterForeground,
    MemoryWarning,
};

struct HostEvent {
    HostEventType type = HostEventType::Touch;
    NSTimeInterval timestamp = 0;
    // Touch: which finger (stable while it is down), its phase, and where in window points.
    NSInteger touchID = 0;
    UITouchPhase phase = UITouchPhaseBegan;
    CGPoint location{};
    // Key: the key's name ("Return", "Backspace", "Left", "A", ...) and whether it went down.
    std::string key;
    bool keyDown = true;
    // Text: what was typed.
    Ref<NSString> text;
    // Rotate: the new orientation.
    UIInterfaceOrientation orientation = UIInterfaceOrientationPortrait;
};
