#pragma once
// The one source of the current time. Tests install a virtual clock so that timers and dates
// that depend on "now" are tested without sleeping.
#include <functional>

#include "platform/Foundation/NSTypes.h"

namespace Clock {
// Seconds since 2001-01-01 00:00:00 UTC.
NSTimeInterval now();
// Replaces the clock for the whole process; an empty function restores the system clock.
void setSource(std::function<NSTimeInterval()> source);
}  // namespace Clock

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
inline constexpr NSTimeInterval NSTimeIntervalSince1970 = 978307200.0;
