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
    // The mouse wheel, or two fingers on a touchpad, turned with the pointer over the window.
    Wheel,
    Key,
    Text,
    // Text being composed by an input method, not yet typed (text and markedSelection).
    MarkedText,
    Rotate,
    // The window gained or lost the focus.
    BecomeActive,
    ResignActive,
    // The window was hidden away (minimised) or shown again.
    EnterBackground,
    EnterForeground,
    MemoryWarning,
    // The device was shaken (a key of the desktop host shakes it).
    Shake,
    // The application starts, with a URL opened from another application (url and
    // sourceApplication) or a waiting notification the user chose (notificationIndex).
    Launch,
    // Another application opens a URL in the running application.
    OpenURL,
    // The user chose a waiting notification while the application was not active.
    ChooseNotification,
    // The process ends (the window was closed).
    Terminate,
};

struct HostEvent {
    HostEventType type = HostEventType::Touch;
    NSTimeInterval timestamp = 0;
    // Touch: which finger (stable while it is down), its phase, and where in window points.
    NSInteger touchID = 0;
    UITouchPhase phase = UITouchPhaseBegan;
    CGPoint location{};
    // Wheel: how far it turned, in lines (a wheel's notch is one) and fractions of lines from a
    // touchpad: positive y brings later content into view (the wheel turned towards the user),
    // positive x the content on the right. The pointer is at location.
    CGPoint wheelLines{};
    // Key: the key's name ("Return", "Backspace", "Left", "A", ...) and whether it went down.
    std::string key;
    bool keyDown = true;
    // Text: what was typed; MarkedText: what is being composed, with the selection inside it.
    Ref<NSString> text;
    NSRange markedSelection{};
    // Rotate: the new orientation.
    UIInterfaceOrientation orientation = UIInterfaceOrientationPortrait;
    // Launch and OpenURL: the URL's text and the identifier of the application that opened it.
    Ref<NSString> url;
    Ref<NSString> sourceApplication;
    // Launch and ChooseNotification: which waiting notification, by its place in the list.
    NSInteger notificationIndex = -1;
};
