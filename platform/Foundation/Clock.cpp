#include "platform/Foundation/Clock.h"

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

}  // namespace

NSTimeInterval Clock::now() {
    {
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
}
