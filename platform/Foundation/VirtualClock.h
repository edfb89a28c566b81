#pragma once
// A clock for tests: installed for its lifetime in place of the system clock, it stands still
// until the test moves it or code sleeps on it (ClockSleep.h), so timers and dates that depend on
// "now" are tested without sleeping.
#include <atomic>

#include "platform/Foundation/Clock.h"
#include "platform/Foundation/ClockSleep.h"

class VirtualClock {
public:
    explicit VirtualClock(NSTimeInterval start = 0) : _now(start) {
        Clock::setSource([this] { return _now.load(); });
        Clock::setSleepFunction([this](NSTimeInterval seconds) { advance(seconds); });
    }
    ~VirtualClock() {
        Clock::setSleepFunction(nullptr);
        Clock::setSource(nullptr);
    }
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    NSTimeInterval now() const { return _now.load(); }
    void set(NSTimeInterval now) { _now.store(now); }
    void advance(NSTimeInterval seconds) { _now.store(_now.load() + seconds); }

private:
    std::atomic<NSTimeInterval> _now;
};
