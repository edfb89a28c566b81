#pragma once
// Waiting on the one clock: code that must block for a while (a highlight held before a screen
// opens) sleeps on the clock, so that under a test's virtual clock the time passes at once.
#include <functional>

#include "platform/Foundation/NSTypes.h"

namespace Clock {
// Blocks the calling thread for that long: the system clock sleeps; a replaced clock passes the
// interval to its sleep function (a virtual clock moves on by it), or sleeps for real without one.
void sleep(NSTimeInterval seconds);
// An empty function restores the real sleep.
void setSleepFunction(std::function<void(NSTimeInterval)> sleepFunction);
}  // namespace Clock
