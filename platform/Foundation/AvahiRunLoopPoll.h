#pragma once
// The event loop the mDNS client library asks for, made of one thread's run loop: its watched
// descriptors become descriptor sources and its time-outs timers, in the common modes. The
// library then calls back only from that loop, on that thread.
#include <avahi-common/watch.h>

#include "platform/Foundation/NSObject.h"

class NSRunLoop;

class AvahiRunLoopPoll {
public:
    explicit AvahiRunLoopPoll(NSRunLoop* runLoop);
    AvahiRunLoopPoll(const AvahiRunLoopPoll&) = delete;
    AvahiRunLoopPoll& operator=(const AvahiRunLoopPoll&) = delete;

    // Valid while this object lives; the client made with it goes first.
    const AvahiPoll* api() const { return &_api; }
    NSRunLoop* runLoop() const { return _runLoop; }

private:
    Ref<NSRunLoop> _runLoop;
    AvahiPoll _api;
};
