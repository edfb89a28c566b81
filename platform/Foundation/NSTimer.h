#pragma once
// A timer fires on the run loop it was added to, in the modes it was added for, when that loop
// runs after the fire date. Time is read through Clock, so tests drive timers with a virtual
// clock. A repeating timer keeps its rhythm: after a late firing its next date is the first one
// of its schedule still ahead, and missed firings are not made up. Any thread may invalidate
// a timer or change its fire date.
#include <functional>
#include <mutex>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/Selector.h"

class NSDate;
class NSRunLoop;

class NSTimer : public NSObject {
    VORN_DECLARE_CLASS(NSTimer)
public:
    using Block = std::function<void(NSTimer* timer)>;

    NSTimer(NSDate* fireDate, NSTimeInterval interval, bool repeats, Block block);

    [[nodiscard]]
    static Ref<NSTimer> timerWithTimeInterval_repeats_block(NSTimeInterval interval, bool repeats, Block block);
    // The same, added to the current thread's run loop in the default mode.
    [[nodiscard]]
    static Ref<NSTimer> scheduledTimerWithTimeInterval_repeats_block(NSTimeInterval interval, bool repeats,
                                                                    Block block);
    // The selector is sent to the target with the timer as argument; the timer holds the target
    // and the user information until it is invalidated.
    [[nodiscard]] static Ref<NSTimer> timerWithTimeInterval_target_selector_userInfo_repeats(NSTimeInterval interval,
                                                                               NSObject* target,
                                                                               const Selector& selector,
                                                                               NSObject* userInfo, bool repeats);
    [[nodiscard]]
    static Ref<NSTimer> scheduledTimerWithTimeInterval_target_selector_userInfo_repeats(NSTimeInterval interval,
                                                                                        NSObject* target,
                                                                                        const Selector& selector,
                                                                                        NSObject* userInfo,
                                                                                        bool repeats);

    Ref<NSDate> fireDate() const;
    void setFireDate(NSDate* date);
    // The repeat interval; 0 for a timer that fires once.
    NSTimeInterval timeInterval() const { return _repeats ? _interval : 0; }
    id userInfo() const;
    bool isValid() const;
    void invalidate();
    // Runs the action now. A timer that fires once is then invalid; a repeating one keeps its schedule.
    void fire();

    // For the run loop.
    NSTimeInterval fireTime() const;
    bool fireIfDue(NSTimeInterval now);
    // Claims the timer for one run loop; false when another loop already has it.
    bool attachTo(NSRunLoop* runLoop);

private:
    void runBlock(bool scheduled, NSTimeInterval now);

    const NSTimeInterval _interval;
    const bool _repeats;
    mutable std::mutex _lock;
    NSTimeInterval _fireTime;
    Block _block;
    id _userInfo;
    NSRunLoop* _runLoop = nullptr;
    bool _valid = true;
    int _firingDepth = 0;
};
