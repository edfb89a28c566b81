#pragma once
// Input that a run loop handles when some thread has signalled it: the way events made
// elsewhere (another thread, the window system) enter a thread's run loop. Signalling only
// marks the source; the signaller then wakes the run loop (NSRunLoop::wakeUp) so that a
// waiting loop notices. Signalled sources of one pass are handled in ascending order.
#include <functional>
#include <mutex>

#include "platform/Foundation/NSObject.h"

class NSRunLoopSource : public NSObject {
    VORN_DECLARE_CLASS(NSRunLoopSource)
public:
    using Perform = std::function<void()>;

    NSRunLoopSource(NSInteger order, Perform perform);

    NSInteger order() const { return _order; }
    bool isValid() const;
    // Any thread may signal or invalidate.
    void signal();
    bool isSignalled() const;
    void invalidate();

    // Called by the run loop: clears the signal and runs the perform; false when the source was
    // not signalled, is invalid or is already running further up the stack.
    bool handle();

private:
    const NSInteger _order;
    mutable std::mutex _lock;
    Perform _perform;
    bool _valid = true;
    bool _signalled = false;
    bool _handling = false;
};
