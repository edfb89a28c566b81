#include "platform/Foundation/NSRunLoopDescriptorSource.h"

#include <poll.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/RunningCallout.h"

VORN_DEFINE_CLASS(NSRunLoopDescriptorSource, NSObject)

namespace {

constexpr uint32_t waitableEvents = NSRunLoopDescriptorReadable | NSRunLoopDescriptorWritable;

}  // namespace

NSRunLoopDescriptorSource::NSRunLoopDescriptorSource(int descriptor, uint32_t events, Callback callback)
    : _descriptor(descriptor), _events(events & waitableEvents), _callback(std::move(callback)) {}

uint32_t NSRunLoopDescriptorSource::events() const {
    std::lock_guard guard(_lock);
    return _events;
}

// The loop detaches its sources under their lock before it goes away, so waking it with the
// lock held never reaches a loop being torn down.
void NSRunLoopDescriptorSource::setEvents(uint32_t events) {
    std::lock_guard guard(_lock);
    _events = events & waitableEvents;
    // A loop already waiting polls again with the new events.
    if (_runLoop && _valid)
        _runLoop->wakeUp();
}

bool NSRunLoopDescriptorSource::isValid() const {
    std::lock_guard guard(_lock);
    return _valid;
}

void NSRunLoopDescriptorSource::invalidate() {
    Callback dropped;
    std::lock_guard guard(_lock);
    // A loop waiting on the descriptor stops waiting before its owner closes it. Once invalid,
    // the source may have been dropped by a loop that has gone since.
    if (_runLoop && _valid)
        _runLoop->wakeUp();
    _valid = false;
    // Destroyed after the lock is released: the callback may own objects whose teardown calls back in.
    dropped.swap(_callback);
}

bool NSRunLoopDescriptorSource::attachTo(NSRunLoop* runLoop) {
    std::lock_guard guard(_lock);
    if (_runLoop && _runLoop != runLoop)
        return false;
    _runLoop = runLoop;
    return true;
}

void NSRunLoopDescriptorSource::detachFrom(NSRunLoop* runLoop) {
    std::lock_guard guard(_lock);
    if (_runLoop == runLoop)
        _runLoop = nullptr;
}

short NSRunLoopDescriptorSource::pollEvents() const {
    std::lock_guard guard(_lock);
    if (!_valid || _handling)
        return 0;
    return static_cast<short>(((_events & NSRunLoopDescriptorReadable) ? POLLIN : 0) |
                              ((_events & NSRunLoopDescriptorWritable) ? POLLOUT : 0));
}

bool NSRunLoopDescriptorSource::handle(short pollResult) {
    Ref<NSRunLoopDescriptorSource> keepAlive(this);
    Callback callback;
    uint32_t events = 0;
    {
        std::lock_guard guard(_lock);
        if (!_valid || _handling || !_events)
            return false;
        if ((pollResult & POLLIN) && (_events & NSRunLoopDescriptorReadable))
            events |= NSRunLoopDescriptorReadable;
        if ((pollResult & POLLOUT) && (_events & NSRunLoopDescriptorWritable))
            events |= NSRunLoopDescriptorWritable;
        if (pollResult & (POLLERR | POLLNVAL))
            events |= NSRunLoopDescriptorError;
        if (pollResult & POLLHUP)
            events |= NSRunLoopDescriptorHangUp;
        if (!events)
            return false;
        _handling = true;
        callback = _callback;
    }
    RunningCallout running(_lock, _handling);
    callback(this, events);
    return true;
}
