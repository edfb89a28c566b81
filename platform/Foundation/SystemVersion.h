#pragma once
// The version of the tablet system this program presents itself as, which the device's
// systemVersion answers. Code chooses between the behaviours of system releases by it, so it is
// configured rather than read from the machine: $VORNIX_SYSTEM_VERSION when set, else "6.1", the
// release under which every current behaviour applies. Tests set the variable to reach the
// behaviours of older releases.
#include "platform/Foundation/NSString.h"

inline constexpr const char* kDefaultSystemVersion = "6.1";

// Read from the environment on every call; callers that decide once keep their answer.
Ref<NSString> SystemVersionString();
