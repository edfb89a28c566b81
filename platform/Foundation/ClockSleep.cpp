/*
 * Blocks the caller for an interval, either through a replacement function shared by the whole
 * process or by really putting the thread to sleep.
 */
#include "platform/Foundation/ClockSleep.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex& sleepLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(NSTimeInterval)>& installedSleepFunction() {
    static std::function<void(NSTimeInterval)> installed;
    return installed;
}

}  // namespace

void Clock::sleep(NSTimeInterval seconds) {
    std::function<void(NSTimeInterval)> replaced;
    {
        // The lock covers just the copy, so a replacement may run long or call setSleepFunction
        // without deadlock.
        std::lock_guard guard(sleepLock());
        replaced = installedSleepFunction();
    }
    if (replaced)
        replaced(seconds);
    else if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Clock::setSleepFunction(std::function<void(NSTimeInterval)> sleepFunction) {
    std::lock_guard guard(sleepLock());
    installedSleepFunction() = std::move(sleepFunction);
}
