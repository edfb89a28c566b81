/*
 * Keeps one repeating timer as the tick; a new interval replaces that timer instead of adjusting
 * it.
 */
#include "platform/UIKitHost/DisplayTick.h"

#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKitHost/HostDelegate.h"

void DisplayTick::start(NSTimeInterval interval) {
    // Asking for the interval already running leaves the timer alone, so the next tick is not put
    // off.
    if (_timer && interval == _interval)
        return;
    stop();
    _interval = interval;
    _timer = NSTimer::timerWithTimeInterval_repeats_block(interval, true,
                                                          [this](NSTimer*) { _callback(Clock::now()); });
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    loop->addTimer_forMode(_timer.get(), NSRunLoopCommonModes);
    loop->addTimer_forMode(_timer.get(), HostSuspendedRunLoopMode);
}

void DisplayTick::stop() {
    if (!_timer)
        return;
    _timer->invalidate();
    _timer = nullptr;
}
