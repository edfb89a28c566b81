#pragma once
// The status bar the host draws across the top of the screen, as the application sets it: the
// default style light with dark text, black translucent (half-transparent black) or black
// opaque with light text, showing the time of the device's clock; nothing while it is hidden.
// The window of a turned interface is turned already, so the bar lies along its top.
#include <string>

#include "platform/CoreGraphics/CGContext.h"

class UIApplication;

namespace vorn_host {

void drawStatusBar(CGContextRef context, UIApplication* application);
// What the bar shows, in words (hidden or the style, the side and the clock's time): the bar is
// drawn again when they change.
std::string statusBarAppearance(UIApplication* application);
// Where the bar lies in the window, in points.
CGRect statusBarArea(UIApplication* application);

}  // namespace vorn_host
