#include "platform/Foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

std::mutex& sourceLock() {
    static std::mutex lock;
    return lock;
}

std::function<NSTimeInterval()>& source() {
    static std::function<NSTimeInterval()> installed;
    return installed;
}

// Whether a source is installed, read without the lock: the system clock needs none, and
// caches that note each use read the clock very often.
std::atomic<bool>& sourceInstalled() {
    static std::atomic<bool> installed{false};
    return installed;
}

}  // namespace

NSTimeInterval Clock::now() {
    if (sourceInstalled().load(std::memory_order_acquire)) {
        std::lock_guard guard(sourceLock());
        if (source())
            return source()();
    }
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count() - NSTimeIntervalSince1970;
}

void Clock::setSource(std::function<NSTimeInterval()> newSource) {
    std::lock_guard guard(sourceLock());
    source() = std::move(newSource);
    sourceInstalled().store(static_cast<bool>(source()), std::memory_order_release);
}
