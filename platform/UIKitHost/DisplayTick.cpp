#include "platform/UIKitHost/DisplayTick.h"

#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSRunLoop.h"

void DisplayTick::start() {
    if (_timer)
        return;
    _timer = NSTimer::timerWithTimeInterval_repeats_block(FrameInterval, true,
                                                          [this](NSTimer*) { _callback(Clock::now()); });
    NSRunLoop::currentRunLoop()->addTimer_forMode(_timer.get(), NSRunLoopCommonModes);
}

void DisplayTick::stop() {
    if (!_timer)
        return;
    _timer->invalidate();
    _timer = nullptr;
}
