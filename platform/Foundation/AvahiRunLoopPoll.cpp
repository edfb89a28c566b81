#include "platform/Foundation/AvahiRunLoopPoll.h"

#include <sys/time.h>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSRunLoopDescriptorSource.h"
#include "platform/Foundation/NSTimer.h"

// The library's opaque handles, defined by each event loop it runs on.
struct AvahiWatch {
    Ref<NSRunLoopDescriptorSource> source;
    // What the callback under way was called with; the library asks for it from inside.
    AvahiWatchEvent happened;
};

struct AvahiTimeout {
    AvahiRunLoopPoll* poll;
    AvahiTimeoutCallback callback;
    void* userdata;
    Ref<NSTimer> timer;
};

namespace {

AvahiRunLoopPoll* pollOf(const AvahiPoll* api) { return static_cast<AvahiRunLoopPoll*>(api->userdata); }

uint32_t runLoopEvents(AvahiWatchEvent events) {
    return ((events & AVAHI_WATCH_IN) ? NSRunLoopDescriptorReadable : 0u) |
           ((events & AVAHI_WATCH_OUT) ? NSRunLoopDescriptorWritable : 0u);
}

AvahiWatchEvent watchEvents(uint32_t events) {
    return static_cast<AvahiWatchEvent>(((events & NSRunLoopDescriptorReadable) ? AVAHI_WATCH_IN : 0) |
                                        ((events & NSRunLoopDescriptorWritable) ? AVAHI_WATCH_OUT : 0) |
                                        ((events & NSRunLoopDescriptorError) ? AVAHI_WATCH_ERR : 0) |
                                        ((events & NSRunLoopDescriptorHangUp) ? AVAHI_WATCH_HUP : 0));
}

AvahiWatch* watchNew(const AvahiPoll* api, int descriptor, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void* userdata) {
    auto* watch = new AvahiWatch{nullptr, static_cast<AvahiWatchEvent>(0)};
    // The callback may free the watch: nothing touches it after the library's callback returns.
    watch->source = make<NSRunLoopDescriptorSource>(
        descriptor, runLoopEvents(events), [watch, callback, userdata](NSRunLoopDescriptorSource* source, uint32_t found) {
            watch->happened = watchEvents(found);
            callback(watch, source->descriptor(), watch->happened, userdata);
        });
    pollOf(api)->runLoop()->addDescriptorSource_forMode(watch->source, NSRunLoopCommonModes);
    return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events) {
    watch->source->setEvents(runLoopEvents(events));
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch) { return watch->happened; }

void watchFree(AvahiWatch* watch) {
    watch->source->invalidate();
    delete watch;
}

// The library's times are absolute on the system clock; the timer waits as long on ours.
void schedule(AvahiTimeout* timeout, const struct timeval* when) {
    if (timeout->timer) {
        timeout->timer->invalidate();
        timeout->timer = nullptr;
    }
    if (!when)
        return;
    struct timeval now {};
    gettimeofday(&now, nullptr);
    NSTimeInterval delay = static_cast<NSTimeInterval>(when->tv_sec - now.tv_sec) +
                           static_cast<NSTimeInterval>(when->tv_usec - now.tv_usec) / 1e6;
    timeout->timer = NSTimer::timerWithTimeInterval_repeats_block(delay, false, [timeout](NSTimer*) {
        // The callback may reschedule or free the time-out; the timer has already let go of this firing.
        timeout->timer = nullptr;
        timeout->callback(timeout, timeout->userdata);
    });
    timeout->poll->runLoop()->addTimer_forMode(timeout->timer, NSRunLoopCommonModes);
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* when, AvahiTimeoutCallback callback,
                         void* userdata) {
    auto* timeout = new AvahiTimeout{pollOf(api), callback, userdata, nullptr};
    schedule(timeout, when);
    return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* when) { schedule(timeout, when); }

void timeoutFree(AvahiTimeout* timeout) {
    schedule(timeout, nullptr);
    delete timeout;
}

}  // namespace

AvahiRunLoopPoll::AvahiRunLoopPoll(NSRunLoop* runLoop)
    : _runLoop(runLoop),
      _api{this, &watchNew, &watchUpdate, &watchGetEvents, &watchFree, &timeoutNew, &timeoutUpdate, &timeoutFree} {}
