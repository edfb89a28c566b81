#include "platform/Foundation/NSObject+NSDelayedPerforming.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"

namespace {

struct PendingPerform {
    NSObject* target;
    std::string name;
    id argument;
    Ref<NSTimer> timer;
};

// Set once this thread's list of pending sends has been destroyed. Trivially destructible, so it
// can still be read while the thread's other storage is torn down.
thread_local bool threadPerformsEnded = false;

// The pending sends of this thread. Each is scheduled on this thread's run loop, so it fires
// here and only this thread ever touches the list. Its end lets go of the list's hold on the
// timers alone: the run loop keeps what it still holds, as it did while the thread ran.
struct ThreadPerforms {
    std::vector<PendingPerform> pending;
    ~ThreadPerforms() { threadPerformsEnded = true; }
};

// Null once the thread's list has ended: an object that outlives it (a process-wide one holding
// a view, say) still cancels its sends as it goes, and finds nothing to cancel.
std::vector<PendingPerform>* pendingPerforms() {
    if (threadPerformsEnded)
        return nullptr;
    thread_local ThreadPerforms performs;
    return &performs.pending;
}

template <class Match>
void cancelMatching(Match match) {
    std::vector<PendingPerform>* list = pendingPerforms();
    if (!list)
        return;
    std::vector<PendingPerform> cancelled;
    auto& pending = *list;
    auto kept = std::stable_partition(pending.begin(), pending.end(), [&](const auto& p) { return !match(p); });
    std::move(kept, pending.end(), std::back_inserter(cancelled));
    pending.erase(kept, pending.end());
    // Invalidating releases targets and arguments, whose teardown may schedule or cancel again.
    for (auto& perform : cancelled)
        perform.timer->invalidate();
}

}  // namespace

void performSelector_withObject_afterDelay(NSObject* self, const Selector& selector, NSObject* argument,
                                           NSTimeInterval delay) {
    static NSArray* const defaultMode = NSArray::arrayWithObject(NSDefaultRunLoopMode).leakRef();
    performSelector_withObject_afterDelay_inModes(self, selector, argument, delay, defaultMode);
}

void performSelector_withObject_afterDelay_inModes(NSObject* self, const Selector& selector, NSObject* argument,
                                                   NSTimeInterval delay, NSArray* modes) {
    // A thread past its list runs its loop no more: nothing sent now would be.
    std::vector<PendingPerform>* pending = pendingPerforms();
    if (!pending)
        return;
    Ref<NSTimer> timer = NSTimer::timerWithTimeInterval_repeats_block(
        delay, false, [target = id(self), selector, argument = id(argument)](NSTimer* fired) {
            if (std::vector<PendingPerform>* list = pendingPerforms())
                std::erase_if(*list, [fired](const auto& p) { return p.timer == fired; });
            selector.perform(target, argument);
        });
    pending->push_back(PendingPerform{self, selector.name(), argument, timer});
    Ref<NSRunLoop> runLoop = NSRunLoop::currentRunLoop();
    for (const id& mode : *modes)
        runLoop->addTimer_forMode(timer, cast<NSString>(mode));
}

void NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(NSObject* target,
                                                                                           const Selector& selector,
                                                                                           NSObject* argument) {
    cancelMatching([&](const PendingPerform& p) {
        return p.target == target && p.name == selector.name() &&
               (p.argument == argument || (p.argument && p.argument->isEqual(argument)));
    });
}

void NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(NSObject* target) {
    cancelMatching([target](const PendingPerform& p) { return p.target == target; });
}
