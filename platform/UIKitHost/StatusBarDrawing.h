#pragma once
// The status bar the host draws across the top of the screen, as the application sets it: the
// default style light with dark text, black translucent (half-transparent black) or black
// opaque with light text, showing the time of the device's clock; nothing while it is hidden.
// The window of a turned interface is turned already, so the bar lies along its top.
#include "platform/CoreGraphics/CGContext.h"

class UIApplication;

namespace vorn_host {

void drawStatusBar(CGContextRef context, UIApplication* application);

}  // namespace vorn_host
