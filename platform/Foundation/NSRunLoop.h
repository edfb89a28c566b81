#pragma once
// One run loop per thread, made on first use: the thread's loop of timers, signalled sources,
// queued performs and observers, run in a mode.
//
// A pass of the loop: the entry observers (once per run), then the due timers, the queued
// performs and the signalled sources, then the before-waiting observers, which mark the end of
// the pass (the editing context processes its changes there, the undo manager closes the
// event's group after it); then the loop returns if it handled a perform or a source or its
// limit date has passed, else waits until the next timer, the limit date or a wake-up from
// another thread. Timers firing do not end a run.
//
// An item belongs to the modes it was added for; the common modes (default and tracking) take
// every item added for NSRunLoopCommonModes. Runs nest: a callout may run the same loop again
// in another mode (a modal screen tracking a gesture), and a timer, source or observer that is
// running is not run again by the nested run.
//
// Any thread may add items to a loop, queue performs on it and wake it; only the loop's own
// thread runs it. Callouts run without any lock held.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <vector>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"

class NSArray;
class NSDate;
class NSRunLoopObserver;
class NSRunLoopSource;
class NSTimer;

inline NSString* const NSDefaultRunLoopMode = NS("NSDefaultRunLoopMode");
inline NSString* const NSRunLoopCommonModes = NS("NSRunLoopCommonModes");
// The mode in which the user interface tracks a touch or a scroll and modal screens spin their
// nested loops; a common mode, so timers and observers added for the common modes keep running.
inline NSString* const UITrackingRunLoopMode = NS("UITrackingRunLoopMode");

class NSRunLoop : public NSObject {
    VORN_DECLARE_CLASS(NSRunLoop)
public:
    explicit NSRunLoop(pid_t threadID);
    ~NSRunLoop() override;

    static NSRunLoop* currentRunLoop();
    static NSRunLoop* mainRunLoop();

    // The mode of the innermost run under way on the loop's thread; null when the loop is not running.
    NSString* currentMode() const { return _currentMode; }
    bool isCurrentRunLoop() const;

    void addTimer_forMode(NSTimer* timer, NSString* mode);
    void addObserver_forMode(NSRunLoopObserver* observer, NSString* mode);
    void removeObserver_forMode(NSRunLoopObserver* observer, NSString* mode);
    void addSource_forMode(NSRunLoopSource* source, NSString* mode);
    void removeSource_forMode(NSRunLoopSource* source, NSString* mode);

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

    void wakeUpLocked();
    bool hasInputInMode(NSString* mode);
    void notifyObservers(NSString* mode, uint32_t activity);
    void fireTimers(NSString* mode);
    bool runPerforms(NSString* mode);
    bool handleSources(NSString* mode);
    void waitUntil(NSString* mode, NSTimeInterval limit);

    const pid_t _threadID;
    Ref<NSString> _currentMode;
    std::mutex _lock;
    std::condition_variable _wakeUpCondition;
    bool _wakeUpPending = false;
    std::vector<Registration<NSTimer>> _timers;
    std::vector<Registration<NSRunLoopObserver>> _observers;
    std::vector<Registration<NSRunLoopSource>> _sources;
    std::deque<Perform> _performs;
};
