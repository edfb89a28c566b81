#pragma once
// A file descriptor that a run loop waits on: the way a library that hands out descriptors (a
// network transfer engine, a service-discovery client, a window system connection) feeds its
// readiness into a thread's run loop. While the source waits for some events and the loop runs
// in one of its modes, the loop polls the descriptor with the rest of its input and calls back
// on its own thread, in the pass that finds the descriptor ready, with the events found.
// Readiness is level-triggered: a descriptor left ready is reported again in the next pass.
//
// A source belongs to one run loop. Any thread may change the events it waits for or
// invalidate it; the loop's wait takes the change at once. A source whose callback is running
// is not polled by a run nested inside that callback. The descriptor stays the caller's: the
// source never closes it, and its owner invalidates the source before closing it.
#include <functional>
#include <mutex>

#include "platform/Foundation/NSObject.h"

class NSRunLoop;

enum NSRunLoopDescriptorEvents : uint32_t {
    NSRunLoopDescriptorReadable = 1u << 0,
    NSRunLoopDescriptorWritable = 1u << 1,
    // Reported whatever the source waits for: the descriptor failed (or is not open), or its
    // peer hung up. Reading or writing it then tells the details.
    NSRunLoopDescriptorError = 1u << 2,
    NSRunLoopDescriptorHangUp = 1u << 3,
};

class NSRunLoopDescriptorSource : public NSObject {
    VORN_DECLARE_CLASS(NSRunLoopDescriptorSource)
public:
    using Callback = std::function<void(NSRunLoopDescriptorSource* source, uint32_t events)>;

    // events: NSRunLoopDescriptorReadable and/or NSRunLoopDescriptorWritable; a source waiting
    // for neither is kept but not polled, so it reports nothing, not even an error.
    NSRunLoopDescriptorSource(int descriptor, uint32_t events, Callback callback);

    int descriptor() const { return _descriptor; }
    uint32_t events() const;
    void setEvents(uint32_t events);
    bool isValid() const;
    // Stops all further calls and drops the callback; the run loop lets go of the source.
    void invalidate();

    // For the run loop.
    bool attachTo(NSRunLoop* runLoop);
    void detachFrom(NSRunLoop* runLoop);
    // The poll(2) events to wait for now: none while invalid or while its callback runs.
    short pollEvents() const;
    // Runs the callback with the events poll(2) reported; false when there was nothing to run.
    bool handle(short pollResult);

private:
    const int _descriptor;
    mutable std::mutex _lock;
    uint32_t _events;
    Callback _callback;
    NSRunLoop* _runLoop = nullptr;
    bool _valid = true;
    bool _handling = false;
};
