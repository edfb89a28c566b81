#pragma once
// A one-shot timer of a gesture recognizer: it fires in every run loop mode (touches are
// tracked in the tracking mode) on the platform's clock, and stops when restarted or dropped.
#include <functional>

#include "platform/Foundation/NSTimer.h"

namespace vorn_uikit {

class GestureTimer {
public:
    ~GestureTimer() { stop(); }
    void start(NSTimeInterval interval, std::function<void()> fire);
    void stop();
    bool isRunning() const { return _timer != nullptr; }

private:
    Ref<NSTimer> _timer;
};

}  // namespace vorn_uikit
