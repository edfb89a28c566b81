#pragma once
// Runs passes of the calling thread's run loop until a condition holds, for at most some seconds
// of real time: the work under test goes on other threads, which set what the condition reads
// without waking the loop, and the clock may be a virtual one that stands still.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"

namespace vorn_test {

inline bool spinRunLoopUntil(const std::function<bool()>& condition, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace vorn_test
