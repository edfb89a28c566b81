#pragma once
// One run loop per thread, made on first use: the thread's loop of timers, signalled sources,
// file descriptors, queued performs and observers, run in a mode.
//
// A pass of the loop: the entry observers (once per run), then the due timers, the queued
// performs, the signalled sources and the ready descriptors, then the before-waiting observers,
// which mark the end of the pass (the editing context processes its changes there, the undo
// manager closes the event's group after it); then the loop returns if it handled a perform, a
// source or a descriptor or its limit date has passed, else waits in poll(2) until a descriptor
// of the mode is ready, the next timer is due, the limit date passes or another thread wakes it
// (through an eventfd of the loop's own). Timers firing do not end a run.
//
// An item belongs to the modes it was added for; the common modes (default and tracking) take
// every item added for NSRunLoopCommonModes. Runs nest: a callout may run the same loop again
// in another mode (a modal screen tracking a gesture), and a timer, source or observer that is
// running is not run again by the nested run.
//
// Any thread may add items to a loop, queue performs on it and wake it; only the loop's own
// thread runs it. Callouts run without any lock held.
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"

class NSArray;
class NSDate;
class NSRunLoopDescriptorSource;
class NSRunLoopObserver;
class NSRunLoopSource;
class NSThread;
class NSTimer;

inline constexpr NSString* NSDefaultRunLoopMode = NS("NSDefaultRunLoopMode");
inline constexpr NSString* NSRunLoopCommonModes = NS("NSRunLoopCommonModes");
// The mode in which the user interface tracks a touch or a scroll and modal screens spin their
// nested loops; a common mode, so timers and observers added for the common modes keep running.
inline constexpr NSString* UITrackingRunLoopMode = NS("UITrackingRunLoopMode");

class NSRunLoop : public NSObject {
    VORN_DECLARE_CLASS(NSRunLoop)
public:
    explicit NSRunLoop(const NSThread* thread);
    ~NSRunLoop() override;

    [[nodiscard]] static Ref<NSRunLoop> currentRunLoop();
    [[nodiscard]] static Ref<NSRunLoop> mainRunLoop();

    // The mode of the innermost run under way on the loop's thread; null when the loop is not running.
    NSString* currentMode() const { return _currentMode; }
    bool isCurrentRunLoop() const;

    void addTimer_forMode(NSTimer* timer, NSString* mode);
    void addObserver_forMode(NSRunLoopObserver* observer, NSString* mode);
    void removeObserver_forMode(NSRunLoopObserver* observer, NSString* mode);
    void addSource_forMode(NSRunLoopSource* source, NSString* mode);
    void removeSource_forMode(NSRunLoopSource* source, NSString* mode);
    // Waits on the source's descriptor in the mode (NSRunLoopDescriptorSource.h); a source can
    // be added to one run loop only. Removing it from its last mode, or invalidating it, stops
    // the wait at once.
    void addDescriptorSource_forMode(NSRunLoopDescriptorSource* source, NSString* mode);
    void removeDescriptorSource_forMode(NSRunLoopDescriptorSource* source, NSString* mode);

    // Queues code to run once, in the first pass that runs in one of the modes, and wakes the loop.
    void performInModes_block(NSArray* modes, std::function<void()> block);
    // The same in the common modes.
    void performBlock(std::function<void()> block);
    // Ends the wait of the loop, or of its next pass when it is not waiting.
    void wakeUp();

    // Runs passes in the mode until it handles a perform or a source, or the limit date passes;
    // a limit in the past runs exactly one pass. False, at once, when the mode has no timer,
    // source or queued perform.
    bool runMode_beforeDate(NSString* mode, NSDate* limitDate);
    // Runs the default mode until the limit date, or until it has nothing left to run.
    void runUntilDate(NSDate* limitDate);
    // Runs passes in the mode, waiting as needed, until the condition holds: it is asked before
    // the first pass and at the end of every pass. Stops early when the limit date passes (null
    // for none) or the mode has nothing left to run. Answers whether the condition holds. A
    // nested modal loop runs the tracking mode until its screen is dismissed; a test runs until
    // the work it handed to another thread has come back.
    bool runMode_untilCondition_beforeDate(NSString* mode, const std::function<bool()>& condition, NSDate* limitDate);

private:
    using Modes = std::vector<Ref<NSString>>;
    template <class T>
    struct Registration {
        Ref<T> item;
        Modes modes;
    };
    struct Perform {
        Modes modes;
        std::function<void()> block;
    };

    static bool modesInclude(const Modes& modes, NSString* mode);
    template <class T>
    static void addRegistration(std::vector<Registration<T>>& list, T* item, NSString* mode);
    template <class T>
    static void removeRegistration(std::vector<Registration<T>>& list, T* item, NSString* mode);
    template <class T>
    static std::vector<Ref<T>> validItemsInMode(std::vector<Registration<T>>& list, NSString* mode);

    // Runs passes until finished (given whether the pass handled input) answers true, the limit
    // passes or the mode has nothing to run; false at once when it has nothing from the start.
    bool runPasses(NSString* mode, NSTimeInterval limit, const std::function<bool(bool handled)>& finished);
    bool hasInputInMode(NSString* mode);
    void notifyObservers(NSString* mode, uint32_t activity);
    void fireTimers(NSString* mode);
    bool runPerforms(NSString* mode);
    bool handleSources(NSString* mode);
    bool handleDescriptors(NSString* mode);
    void waitUntil(NSString* mode, NSTimeInterval limit);

    const uint64_t _threadSerialNumber;
    // Written by wakeUp, drained after every wait; never closed while the loop lives.
    const int _wakeUpDescriptor;
    Ref<NSString> _currentMode;
    std::mutex _lock;
    std::vector<Registration<NSTimer>> _timers;
    std::vector<Registration<NSRunLoopObserver>> _observers;
    std::vector<Registration<NSRunLoopSource>> _sources;
    std::vector<Registration<NSRunLoopDescriptorSource>> _descriptorSources;
    std::deque<Perform> _performs;
};
