/*
 * Turns a signal from some thread into one run of the perform on the loop: signal sets a mark
 * under the lock, and handle takes it and runs a copy unlocked.
 */
#include "platform/Foundation/NSRunLoopSource.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/RunningCallout.h"

VORN_DEFINE_CLASS(NSRunLoopSource, NSObject)

NSRunLoopSource::NSRunLoopSource(NSInteger order, Perform perform) : _order(order), _perform(std::move(perform)) {}

bool NSRunLoopSource::isValid() const {
    std::lock_guard guard(_lock);
    return _valid;
}

void NSRunLoopSource::signal() {
    std::lock_guard guard(_lock);
    _signalled = _valid;
}

bool NSRunLoopSource::isSignalled() const {
    std::lock_guard guard(_lock);
    return _signalled && !_handling;
}

void NSRunLoopSource::invalidate() {
    // Declared before the guard, so the old perform is destroyed after the unlock.
    Perform dropped;
    std::lock_guard guard(_lock);
    _valid = false;
    _signalled = false;
    dropped.swap(_perform);
}

bool NSRunLoopSource::handle() {
    Ref<NSRunLoopSource> keepAlive(this);
    Perform perform;
    {
        std::lock_guard guard(_lock);
        if (!_valid || !_signalled || _handling)
            return false;
        // Cleared before the perform runs, so a signal sent during it is kept for a later pass.
        _signalled = false;
        _handling = true;
        perform = _perform;
    }
    RunningCallout running(_lock, _handling);
    perform();
    return true;
}
