/*
 * Runs a thread's work in passes and sleeps between them in one poll over an eventfd and the
 * mode's descriptors. Registrations live in one list per kind of item, all under a single lock. A
 * method that adds work changes its list and then writes the eventfd, so a sleeping loop works out
 * its deadline and descriptors again. Each step of a pass copies what its mode takes, lets the
 * lock go and only then calls out, so callouts may change the lists or run the loop again.
 * runPasses drives the steps in a fixed order; the run methods give it a limit and an end test.
 */
#include "platform/Foundation/NSRunLoop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSRunLoopDescriptorSource.h"
#include "platform/Foundation/NSRunLoopObserver.h"
#include "platform/Foundation/NSRunLoopSource.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/NSTimer.h"

VORN_DEFINE_CLASS(NSRunLoop, NSObject)

namespace {

bool isCommonMode(NSString* mode) { return mode->isEqual(NSDefaultRunLoopMode) || mode->isEqual(UITrackingRunLoopMode); }

// Longest single wait; a loop waiting for a far date simply waits again.
constexpr NSTimeInterval longestWait = 86400.0;

int makeWakeUpDescriptor() {
    // Non-blocking, because waitUntil reads the counter after every wait, also when a timer or
    // another descriptor ended it and the counter is still zero.
    int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor < 0)
        NSException::raise(NSInternalInconsistencyException, NS("a run loop cannot make its wake-up descriptor"));
    return descriptor;
}

// Polls until it is answered, through interruptions by signals; null timeout waits for ever.
int pollDescriptors(std::vector<pollfd>& descriptors, const timespec* timeout) {
    for (;;) {
        // A failure other than an interruption is returned as a negative number, which
        // handleDescriptors treats as nothing ready.
        int ready = ppoll(descriptors.data(), descriptors.size(), timeout, nullptr);
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

// Rounded up, so that a loop waiting for a timer does not wake just before it is due.
timespec timespecFromSeconds(NSTimeInterval seconds) {
    double whole = std::floor(seconds);
    auto nanoseconds = static_cast<long>(std::ceil((seconds - whole) * 1e9));
    // Rounding up can reach a whole second, which ppoll refuses as a nanosecond count, so it is
    // carried over. 1.25 gives 1 s and 250000000 ns; 1.9999999999 rounds up to 1000000000 ns and
    // becomes 2 s and 0 ns.
    if (nanoseconds >= 1000000000L)
        return timespec{static_cast<time_t>(whole) + 1, 0};
    return timespec{static_cast<time_t>(whole), nanoseconds};
}

}  // namespace

// Keeps the thread's serial number rather than a reference to the thread; isCurrentRunLoop needs
// no more than that.
NSRunLoop::NSRunLoop(const NSThread* thread)
    : _threadSerialNumber(thread->_serialNumber), _wakeUpDescriptor(makeWakeUpDescriptor()) {}

NSRunLoop::~NSRunLoop() {
    // Must come before the close: a source that still pointed here could write to the closed
    // descriptor from setEvents or invalidate.
    for (const auto& entry : _descriptorSources)
        entry.item->detachFrom(this);
    close(_wakeUpDescriptor);
}

Ref<NSRunLoop> NSRunLoop::currentRunLoop() { return NSThread::currentThread()->runLoop(); }

Ref<NSRunLoop> NSRunLoop::mainRunLoop() { return NSThread::mainThread()->runLoop(); }

bool NSRunLoop::isCurrentRunLoop() const { return _threadSerialNumber == NSThread::currentThread()->_serialNumber; }

bool NSRunLoop::modesInclude(const Modes& modes, NSString* mode) {
    return std::any_of(modes.begin(), modes.end(), [mode](const Ref<NSString>& included) {
        // The common modes name is matched when asked, not expanded when an item is added. An item
        // added for it alone runs in the default and tracking modes, but is listed under that one
        // name.
        return included->isEqual(mode) || (included->isEqual(NSRunLoopCommonModes) && isCommonMode(mode));
    });
}

template <class T>
void NSRunLoop::addRegistration(std::vector<Registration<T>>& list, T* item, NSString* mode) {
    // An item has one entry however many modes it is in, so adding it twice for the same mode
    // changes nothing and it is never called twice in a step.
    auto found = std::find_if(list.begin(), list.end(), [item](const auto& entry) { return entry.item == item; });
    if (found == list.end())
        found = list.insert(list.end(), Registration<T>{item, {}});
    if (std::none_of(found->modes.begin(), found->modes.end(), [mode](const auto& m) { return m->isEqual(mode); }))
        found->modes.push_back(mode);
}

template <class T>
void NSRunLoop::removeRegistration(std::vector<Registration<T>>& list, T* item, NSString* mode) {
    auto found = std::find_if(list.begin(), list.end(), [item](const auto& entry) { return entry.item == item; });
    if (found == list.end())
        return;
    // Takes out the exact name only. An item added for both the default and the common modes still
    // runs in the default mode after the common modes are removed, and removing the default mode
    // does not touch a common modes entry.
    std::erase_if(found->modes, [mode](const auto& m) { return m->isEqual(mode); });
    if (found->modes.empty())
        list.erase(found);
}

// Drops the invalid items on the way; called with the lock held.
template <class T>
std::vector<Ref<T>> NSRunLoop::validItemsInMode(std::vector<Registration<T>>& list, NSString* mode) {
    std::erase_if(list, [](const auto& entry) { return !entry.item->isValid(); });
    std::vector<Ref<T>> items;
    // The references returned keep the items alive after the lock is released, even if a callout
    // removes them from the list.
    for (const auto& entry : list)
        if (modesInclude(entry.modes, mode))
            items.push_back(entry.item);
    return items;
}

void NSRunLoop::addTimer_forMode(NSTimer* timer, NSString* mode) {
    // Attached before it is listed, so a timer refused because it belongs to another loop never
    // enters this one's list.
    if (!timer->attachTo(this))
        NSException::raise(NSInvalidArgumentException, NS("a timer can be added to one run loop only"));
    {
        std::lock_guard guard(_lock);
        addRegistration(_timers, timer, mode);
    }
    wakeUp();
}

void NSRunLoop::addObserver_forMode(NSRunLoopObserver* observer, NSString* mode) {
    // No wake-up here, unlike for timers and sources: an observer neither shortens a wait nor
    // counts as input.
    std::lock_guard guard(_lock);
    addRegistration(_observers, observer, mode);
}

void NSRunLoop::removeObserver_forMode(NSRunLoopObserver* observer, NSString* mode) {
    std::lock_guard guard(_lock);
    removeRegistration(_observers, observer, mode);
}

void NSRunLoop::addSource_forMode(NSRunLoopSource* source, NSString* mode) {
    {
        std::lock_guard guard(_lock);
        addRegistration(_sources, source, mode);
    }
    wakeUp();
}

void NSRunLoop::removeSource_forMode(NSRunLoopSource* source, NSString* mode) {
    std::lock_guard guard(_lock);
    removeRegistration(_sources, source, mode);
}

void NSRunLoop::addDescriptorSource_forMode(NSRunLoopDescriptorSource* source, NSString* mode) {
    if (!source->attachTo(this))
        NSException::raise(NSInvalidArgumentException, NS("a descriptor source can be added to one run loop only"));
    {
        std::lock_guard guard(_lock);
        addRegistration(_descriptorSources, source, mode);
    }
    wakeUp();
}

void NSRunLoop::removeDescriptorSource_forMode(NSRunLoopDescriptorSource* source, NSString* mode) {
    {
        std::lock_guard guard(_lock);
        // The loop's lock is held while the source takes its own in detachFrom. The reverse order
        // must not occur, which is why the source wakes the loop through wakeUp, which takes no
        // lock.
        removeRegistration(_descriptorSources, source, mode);
        // Out of every mode, the source no longer wakes this loop, which may then go first.
        if (std::none_of(_descriptorSources.begin(), _descriptorSources.end(),
                         [source](const auto& entry) { return entry.item == source; }))
            source->detachFrom(this);
    }
    wakeUp();
}

void NSRunLoop::performInModes_block(NSArray* modes, std::function<void()> block) {
    Modes modeList;
    for (const id& mode : *modes)
        modeList.push_back(cast<NSString>(mode));
    {
        std::lock_guard guard(_lock);
        _performs.push_back(Perform{std::move(modeList), std::move(block)});
    }
    wakeUp();
}

void NSRunLoop::performBlock(std::function<void()> block) {
    // Made once and kept for the life of the process, so queueing a block does not build an array
    // each time.
    static NSArray* const commonModes = NSArray::arrayWithObject(NSRunLoopCommonModes).leakRef();
    performInModes_block(commonModes, std::move(block));
}

// One write and nothing after it: the caller's reference is all that keeps the loop alive, and
// the counter stays set until the loop's next wait has seen it. Takes no lock, so a descriptor
// source may wake its loop while holding its own.
void NSRunLoop::wakeUp() {
    const uint64_t one = 1;
    // The result can be ignored: a write refused because the counter is full leaves it non-zero,
    // and so the descriptor is readable anyway.
    [[maybe_unused]] ssize_t written = write(_wakeUpDescriptor, &one, sizeof one);
}

bool NSRunLoop::hasInputInMode(NSString* mode) {
    std::lock_guard guard(_lock);
    // Being registered and valid is enough: a timer not yet due or a source not signalled still
    // keeps a run going. Observers alone do not.
    return !validItemsInMode(_timers, mode).empty() || !validItemsInMode(_sources, mode).empty() ||
           !validItemsInMode(_descriptorSources, mode).empty() ||
           std::any_of(_performs.begin(), _performs.end(),
                       [mode](const Perform& perform) { return modesInclude(perform.modes, mode); });
}

void NSRunLoop::notifyObservers(NSString* mode, uint32_t activity) {
    std::vector<Ref<NSRunLoopObserver>> observers;
    {
        std::lock_guard guard(_lock);
        observers = validItemsInMode(_observers, mode);
    }
    std::erase_if(observers, [activity](const auto& observer) { return !(observer->activities() & activity); });
    // Lower orders go first, and the stable sort keeps observers of equal order in the order they
    // were added.
    std::stable_sort(observers.begin(), observers.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
    for (const auto& observer : observers)
        observer->observe(static_cast<NSRunLoopActivity>(activity));
}

void NSRunLoop::fireTimers(NSString* mode) {
    // Read once for the whole step, so a slow callback does not make later timers due in this
    // pass.
    NSTimeInterval now = Clock::now();
    std::vector<std::pair<NSTimeInterval, Ref<NSTimer>>> due;
    {
        std::lock_guard guard(_lock);
        for (const auto& timer : validItemsInMode(_timers, mode)) {
            NSTimeInterval fireTime = timer->fireTime();
            if (fireTime <= now)
                due.emplace_back(fireTime, timer);
        }
    }
    // Earliest first, by the fire times noted under the lock, so a timer that reschedules itself
    // cannot upset the order. With now at 6, timers at 5, 3 and 9 give 3, then 5, and 9 stays for
    // a later pass.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [fireTime, timer] : due)
        timer->fireIfDue(now);
}

bool NSRunLoop::runPerforms(NSString* mode) {
    std::deque<Perform> ready;
    {
        std::lock_guard guard(_lock);
        // Moves out only what was queued before this step. A block that queues another leaves it
        // for a later pass, so it cannot hold this one for ever. Performs for other modes stay in
        // their order.
        for (auto it = _performs.begin(); it != _performs.end();) {
            if (modesInclude(it->modes, mode)) {
                ready.push_back(std::move(*it));
                it = _performs.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (ready.empty())
        return false;
    // When one perform raises, the ones after it stay queued, ahead of anything queued since.
    struct Requeue {
        NSRunLoop* loop;
        std::deque<Perform>& rest;
        // Runs on a normal return too, when nothing is left to put back.
        ~Requeue() {
            if (rest.empty())
                return;
            std::lock_guard guard(loop->_lock);
            loop->_performs.insert(loop->_performs.begin(), std::make_move_iterator(rest.begin()),
                                   std::make_move_iterator(rest.end()));
        }
    } requeue{this, ready};
    while (!ready.empty()) {
        std::function<void()> block = std::move(ready.front().block);
        // Taken off before it is called, so a block that raises is not queued again. With A, B and
        // C ready, D queued meanwhile and B raising, the queue becomes C, D.
        ready.pop_front();
        block();
    }
    return true;
}

bool NSRunLoop::handleSources(NSString* mode) {
    std::vector<Ref<NSRunLoopSource>> signalled;
    {
        std::lock_guard guard(_lock);
        signalled = validItemsInMode(_sources, mode);
    }
    std::erase_if(signalled, [](const auto& source) { return !source->isSignalled(); });
    std::stable_sort(signalled.begin(), signalled.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
    bool handled = false;
    for (const auto& source : signalled)
        handled = source->handle() || handled;
    return handled;
}

// Descriptors are polled afresh in every pass, so a callback that closed a descriptor and got
// the same number back for another file is never handed the old file's readiness.
bool NSRunLoop::handleDescriptors(NSString* mode) {
    std::vector<Ref<NSRunLoopDescriptorSource>> sources;
    {
        std::lock_guard guard(_lock);
        sources = validItemsInMode(_descriptorSources, mode);
    }
    std::vector<pollfd> descriptors;
    std::vector<NSRunLoopDescriptorSource*> polled;
    for (const auto& source : sources) {
        // Zero leaves the source out altogether. Poll reports errors and hang-ups even when no
        // events are asked for, so a source that is invalid, already running or without events
        // must not be in the set.
        if (short events = source->pollEvents()) {
            descriptors.push_back(pollfd{source->descriptor(), events, 0});
            // Filled in step with descriptors, so one index serves both. The plain pointers stay
            // good because sources holds the references.
            polled.push_back(source);
        }
    }
    const timespec noWait{0, 0};
    if (descriptors.empty() || pollDescriptors(descriptors, &noWait) <= 0)
        return false;
    bool handled = false;
    for (size_t i = 0; i < descriptors.size(); ++i) {
        if (descriptors[i].revents)
            handled = polled[i]->handle(descriptors[i].revents) || handled;
    }
    return handled;
}

void NSRunLoop::waitUntil(NSString* mode, NSTimeInterval limit) {
    // In every set, so the loop can be woken even when the mode has no descriptors of its own.
    std::vector<pollfd> descriptors{pollfd{_wakeUpDescriptor, POLLIN, 0}};
    NSTimeInterval deadline = limit;
    {
        std::lock_guard guard(_lock);
        // The earliest timer shortens the wait. With now at 30, a limit of 100 and timers at 40
        // and 70, the wait is 10 seconds.
        for (const auto& timer : validItemsInMode(_timers, mode))
            deadline = std::min(deadline, timer->fireTime());
        for (const auto& source : validItemsInMode(_descriptorSources, mode)) {
            if (short events = source->pollEvents())
                descriptors.push_back(pollfd{source->descriptor(), events, 0});
        }
    }
    // Anything added since the lock was let go has written the wake-up descriptor, so the poll
    // below returns at once rather than missing it.
    NSTimeInterval seconds = std::min(deadline - Clock::now(), longestWait);
    if (seconds > 0) {
        timespec timeout = timespecFromSeconds(seconds);
        // The readiness found here is not kept; the next pass polls again in handleDescriptors.
        pollDescriptors(descriptors, &timeout);
    }
    uint64_t count;
    // One read sets the counter back to zero however many wake-ups were written. The pass that
    // follows looks at the lists after this point, so whatever was added before the read is seen.
    [[maybe_unused]] ssize_t drained = read(_wakeUpDescriptor, &count, sizeof count);
}

bool NSRunLoop::runMode_beforeDate(NSString* mode, NSDate* limitDate) {
    // No date means a limit already past, so one pass and no wait.
    NSTimeInterval limit = limitDate ? limitDate->timeIntervalSinceReferenceDate() : -INFINITY;
    return runPasses(mode, limit, [](bool handled) { return handled; });
}

bool NSRunLoop::runMode_untilCondition_beforeDate(NSString* mode, const std::function<bool()>& condition,
                                                  NSDate* limitDate) {
    if (condition())
        return true;
    // Here no date means no limit, the opposite of runMode_beforeDate.
    NSTimeInterval limit = limitDate ? limitDate->timeIntervalSinceReferenceDate() : INFINITY;
    runPasses(mode, limit, [&condition](bool) { return condition(); });
    // Asked again because runPasses also returns when the limit passes or the mode runs empty,
    // with the condition still unmet.
    return condition();
}

bool NSRunLoop::runPasses(NSString* mode, NSTimeInterval limit, const std::function<bool(bool handled)>& finished) {
    if (!isCurrentRunLoop())
        NSException::raise(NSInternalInconsistencyException, NS("a run loop runs only on its own thread"));
    if (mode->isEqual(NSRunLoopCommonModes))
        NSException::raise(NSInvalidArgumentException, NS("a run loop cannot run in the common modes themselves"));
    // Leaves before the mode is set and before any observer is told, so a run with nothing to do
    // shows no entry or exit.
    if (!hasInputInMode(mode))
        return false;

    struct ModeScope {
        NSRunLoop* loop;
        Ref<NSString> outer;
        // Restores the mode when a callout raises as well. A tracking run nested in a default one
        // puts the default mode back, and the outermost run puts back null.
        ~ModeScope() { loop->_currentMode = std::move(outer); }
    } modeScope{this, std::exchange(_currentMode, mode)};

    notifyObservers(mode, NSRunLoopEntry);
    for (;;) {
        notifyObservers(mode, NSRunLoopBeforeTimers);
        fireTimers(mode);
        notifyObservers(mode, NSRunLoopBeforeSources);
        bool handled = runPerforms(mode);
        // Each step is called before the or, so handling one kind of input does not starve the
        // next.
        handled = handleSources(mode) || handled;
        handled = handleDescriptors(mode) || handled;
        notifyObservers(mode, NSRunLoopBeforeWaiting);
        // The end test comes after the before-waiting observers, so their work is done before a
        // run returns and can itself meet the condition. Testing the limit before waiting gives
        // even a past limit its one full pass.
        if (finished(handled) || Clock::now() >= limit || !hasInputInMode(mode))
            break;
        waitUntil(mode, limit);
        notifyObservers(mode, NSRunLoopAfterWaiting);
    }
    notifyObservers(mode, NSRunLoopExit);
    return true;
}

void NSRunLoop::runUntilDate(NSDate* limitDate) {
    // Each call returns after the first pass that handled input, hence the loop. A date already
    // past runs no pass at all, and the date must not be null.
    while (Clock::now() < limitDate->timeIntervalSinceReferenceDate() &&
           runMode_beforeDate(NSDefaultRunLoopMode, limitDate)) {
    }
}
