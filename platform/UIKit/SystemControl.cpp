/*
 * Answers a single name with a string picked at each call from the device profile's idiom, once
 * other names and then new values have been refused.
 */
#include "platform/UIKit/SystemControl.h"

#include <cerrno>
#include <cstring>

#include "platform/UIKit/UIDeviceProfile.h"

int sysctlbyname(const char* name, void* oldValue, size_t* oldLength, const void* newValue, size_t) {
    if (!name || std::strcmp(name, "hw.machine") != 0) {
        errno = ENOENT;
        return -1;
    }
    if (newValue) {
        errno = EPERM;
        return -1;
    }
    const char* model = UIDeviceProfile::shared().idiom() == UIUserInterfaceIdiomPad ? "iPad3,4" : "iPhone5,2";
    const size_t needed = std::strlen(model) + 1;
    if (!oldLength) {
        errno = EINVAL;
        return -1;
    }
    if (oldValue) {
        // Nothing is copied here; the caller learns the size, 8 for "iPad3,4" with its terminator,
        // and can retry.
        if (*oldLength < needed) {
            *oldLength = needed;
            errno = ENOMEM;
            return -1;
        }
        std::memcpy(oldValue, model, needed);
    }
    *oldLength = needed;
    return 0;
}
