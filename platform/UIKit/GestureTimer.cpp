/*
 * Runs one callback after an interval on the current run loop, with at most one timer held at a
 * time.
 */
#include "platform/UIKit/GestureTimer.h"

#include "platform/Foundation/NSRunLoop.h"

namespace vorn_uikit {

void GestureTimer::start(NSTimeInterval interval, std::function<void()> fire) {
    stop();
    _timer = NSTimer::timerWithTimeInterval_repeats_block(interval, false, [this, fire = std::move(fire)](NSTimer*) {
        // Cleared before the callback runs, so a timer the callback starts is not dropped
        // afterwards.
        _timer = nullptr;
        fire();
    });
    NSRunLoop::currentRunLoop()->addTimer_forMode(_timer.get(), NSRunLoopCommonModes);
}

void GestureTimer::stop() {
    if (_timer) {
        _timer->invalidate();
        _timer = nullptr;
    }
}

}  // namespace vorn_uikit
