#pragma once
// Runs the thread's run loop in real time, in the mode the host asks for (as the application's
// main loop would), until a condition holds or the time is up; for tests that drive the desktop
// window from outside. Answers whether the condition came to hold.
#include <chrono>
#include <functional>

#include <string>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/UIKitHost/HostDelegate.h"

namespace vorn_test {

// Points the window system at the display, with no message bus behind a path that answers
// nothing: the window system's input methods stay out of it, as on a bare machine.
inline void useDesktopDisplay(ScopedEnvironment& environment, const std::string& display, const std::string& noBusPath) {
    environment.set("DISPLAY", display.c_str());
    const std::string noBus = "unix:path=" + noBusPath;
    environment.set("DBUS_SESSION_BUS_ADDRESS", noBus.c_str());
    environment.set("DBUS_SYSTEM_BUS_ADDRESS", noBus.c_str());
}

inline bool runDesktopFor(HostDelegate* bridge, double seconds, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto over = [&] { return done() || std::chrono::steady_clock::now() >= deadline; };
    while (!over()) {
        Ref<NSString> mode = bridge->hostRunLoopMode();
        NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            mode.get(), [&] { return over() || !mode->isEqualToString(bridge->hostRunLoopMode()); },
            NSDate::dateWithTimeIntervalSinceNow(0.05).get());
    }
    return done();
}

}  // namespace vorn_test
