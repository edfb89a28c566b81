#pragma once
// The display's frame clock: calls back once a frame with the clock's time, from a repeating
// timer on the run loop of the thread that started it, in the common modes (so animations run
// while a touch is tracked) and in the host's mode of a suspended application. Time is the
// replaceable clock's, so tests step frames.
#include <functional>

#include "platform/Foundation/NSTimer.h"

class DisplayTick {
public:
    using Callback = std::function<void(NSTimeInterval timestamp)>;
    static constexpr NSTimeInterval FrameInterval = 1.0 / 60;
    // The tick of a window where nothing shows otherwise: slow enough to cost nothing, often
    // enough for the status bar's clock and what falls due with time.
    static constexpr NSTimeInterval IdleInterval = 1;

    explicit DisplayTick(Callback callback) : _callback(std::move(callback)) {}
    ~DisplayTick() { stop(); }
    DisplayTick(const DisplayTick&) = delete;
    DisplayTick& operator=(const DisplayTick&) = delete;

    // Starts ticking at the interval, or changes a running tick's interval.
    void start(NSTimeInterval interval = FrameInterval);
    void stop();
    bool isRunning() const { return _timer != nullptr; }
    NSTimeInterval interval() const { return _interval; }

private:
    Callback _callback;
    Ref<NSTimer> _timer;
    NSTimeInterval _interval = FrameInterval;
};
