#pragma once
// Points the process at a private display with no message bus behind it: the window system's
// input methods stay out of the way, as on a bare machine.
#include <string>

#include "platform/Foundation/TestSupport/ScopedEnvironment.h"

namespace vorn_test {

// `missingBus` names a socket path where no bus listens.
inline void useBareDesktop(ScopedEnvironment& environment, const std::string& display, const std::string& missingBus) {
    environment.set("DISPLAY", display.c_str());
    const std::string noBus = "unix:path=" + missingBus;
    environment.set("DBUS_SESSION_BUS_ADDRESS", noBus.c_str());
    environment.set("DBUS_SYSTEM_BUS_ADDRESS", noBus.c_str());
}

}  // namespace vorn_test
