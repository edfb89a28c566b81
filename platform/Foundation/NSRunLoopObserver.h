#pragma once
// Code that a run loop calls at fixed stages of each pass. Observers of one stage run in
// ascending order (equal orders in the order they were added), which is how the editing
// context processes its changes before the undo manager closes the event's undo group.
#include <functional>
#include <mutex>

#include "platform/Foundation/NSObject.h"

enum NSRunLoopActivity : uint32_t {
    NSRunLoopEntry = 1u << 0,
    NSRunLoopBeforeTimers = 1u << 1,
    NSRunLoopBeforeSources = 1u << 2,
    // The end of a pass: after its timers and sources, before the loop waits or returns.
    NSRunLoopBeforeWaiting = 1u << 5,
    NSRunLoopAfterWaiting = 1u << 6,
    NSRunLoopExit = 1u << 7,
    NSRunLoopAllActivities = 0x0FFFFFFFu,
};

class NSRunLoopObserver : public NSObject {
    VORN_DECLARE_CLASS(NSRunLoopObserver)
public:
    using Callback = std::function<void(NSRunLoopObserver* observer, NSRunLoopActivity activity)>;

    // activities: a mask of NSRunLoopActivity; a non-repeating observer is invalid after its first call.
    NSRunLoopObserver(uint32_t activities, bool repeats, NSInteger order, Callback callback);

    uint32_t activities() const { return _activities; }
    bool doesRepeat() const { return _repeats; }
    NSInteger order() const { return _order; }
    bool isValid() const;
    // Stops all further calls and drops the callback; any thread may call it.
    void invalidate();

    // Called by the run loop: runs the callback unless invalid or already running (a nested run
    // of the loop inside the callback does not call the same observer again).
    void observe(NSRunLoopActivity activity);

private:
    const uint32_t _activities;
    const bool _repeats;
    const NSInteger _order;
    mutable std::mutex _lock;
    Callback _callback;
    bool _valid = true;
    bool _firing = false;
};
