#pragma once
// The system's named values, as far as the application asks them: "hw.machine", the model of
// the device, which follows the device profile's idiom ("iPad3,4" for the pad, "iPhone5,2" for
// the phone). Answers 0, or -1 with errno set as the system call does: ENOENT for another
// name, EPERM for a new value, ENOMEM when the buffer is too small (the length then says how
// much is needed), EINVAL without a length. Without a buffer, the length says how much is needed.
#include <cstddef>

int sysctlbyname(const char* name, void* oldValue, size_t* oldLength, const void* newValue, size_t newLength);
