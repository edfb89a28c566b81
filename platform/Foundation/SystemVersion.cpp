/*
 * Returns the version set in the environment, or the default if it is unset, empty or yields no
 * string.
 */
#include "platform/Foundation/SystemVersion.h"

#include <cstdlib>

Ref<NSString> SystemVersionString() {
    const char* configured = std::getenv("VORNIX_SYSTEM_VERSION");
    Ref<NSString> version = configured && *configured ? NSString::stringWithUTF8String(configured) : nullptr;
    return version ? version : NSString::stringWithUTF8String(kDefaultSystemVersion);
}
