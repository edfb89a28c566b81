/*
 * Calls one callback for the run loop, deciding under the lock whether to run it and running it
 * with the lock released, so that it may invalidate its own observer.
 */
#include "platform/Foundation/NSRunLoopObserver.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/RunningCallout.h"

VORN_DEFINE_CLASS(NSRunLoopObserver, NSObject)

NSRunLoopObserver::NSRunLoopObserver(uint32_t activities, bool repeats, NSInteger order, Callback callback)
    : _activities(activities), _repeats(repeats), _order(order), _callback(std::move(callback)) {}

bool NSRunLoopObserver::isValid() const {
    std::lock_guard guard(_lock);
    return _valid;
}

void NSRunLoopObserver::invalidate() {
    Callback dropped;
    std::lock_guard guard(_lock);
    _valid = false;
    // Destroyed after the lock is released: the callback may own objects whose teardown calls back in.
    dropped.swap(_callback);
}

void NSRunLoopObserver::observe(NSRunLoopActivity activity) {
    Ref<NSRunLoopObserver> keepAlive(this);
    Callback callback;
    {
        std::lock_guard guard(_lock);
        if (!_valid || _firing)
            return;
        _firing = true;
        callback = _callback;
    }
    RunningCallout running(_lock, _firing);
    // Invalidating first means the callback of a one-shot observer already sees it invalid. The
    // local copy stays callable after the member is dropped.
    if (!_repeats)
        invalidate();
    callback(this, activity);
}
