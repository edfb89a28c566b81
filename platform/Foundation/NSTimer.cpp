/*
 * Keeps a timer's fire date, validity and action under one lock and runs the action. The scheduled
 * factories also add the new timer to the current thread's run loop. Scheduled firings come in
 * through fireIfDue(), which checks the date, while fire() skips that check; both end in
 * runBlock(). The lock is released before the block runs, so the block may call the timer's own
 * methods.
 */
#include "platform/Foundation/NSTimer.h"

#include <cmath>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(NSTimer, NSObject)

namespace {

// A repeating timer with no interval would fire on every pass and starve the loop.
constexpr NSTimeInterval minimumRepeatInterval = 0.0001;

}  // namespace

// A null date means now. The lower bound on a repeating interval also keeps runBlock() from
// dividing by zero.
NSTimer::NSTimer(NSDate* fireDate, NSTimeInterval interval, bool repeats, Block block)
    : _interval(repeats ? std::max(interval, minimumRepeatInterval) : std::max(interval, 0.0)),
      _repeats(repeats),
      _fireTime(fireDate ? fireDate->timeIntervalSinceReferenceDate() : Clock::now()),
      _block(std::move(block)) {}

Ref<NSTimer> NSTimer::timerWithTimeInterval_repeats_block(NSTimeInterval interval, bool repeats, Block block) {
    return make<NSTimer>(NSDate::dateWithTimeIntervalSinceNow(std::max(interval, 0.0)), interval, repeats,
                         std::move(block));
}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval_repeats_block(NSTimeInterval interval, bool repeats,
                                                                   Block block) {
    Ref<NSTimer> timer = timerWithTimeInterval_repeats_block(interval, repeats, std::move(block));
    NSRunLoop::currentRunLoop()->addTimer_forMode(timer, NSDefaultRunLoopMode);
    return timer;
}

Ref<NSTimer> NSTimer::timerWithTimeInterval_target_selector_userInfo_repeats(NSTimeInterval interval,
                                                                              NSObject* target,
                                                                              const Selector& selector,
                                                                              NSObject* userInfo, bool repeats) {
    // The lambda owns the target and a copy of the selector, since it may run long after the
    // caller's arguments are gone.
    Ref<NSTimer> timer = timerWithTimeInterval_repeats_block(
        interval, repeats, [target = id(target), selector](NSTimer* fired) { selector.perform(target, fired); });
    timer->_userInfo = userInfo;
    return timer;
}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval_target_selector_userInfo_repeats(NSTimeInterval interval,
                                                                                       NSObject* target,
                                                                                       const Selector& selector,
                                                                                       NSObject* userInfo,
                                                                                       bool repeats) {
    Ref<NSTimer> timer = timerWithTimeInterval_target_selector_userInfo_repeats(interval, target, selector, userInfo,
                                                                                repeats);
    NSRunLoop::currentRunLoop()->addTimer_forMode(timer, NSDefaultRunLoopMode);
    return timer;
}

Ref<NSDate> NSTimer::fireDate() const {
    return NSDate::dateWithTimeIntervalSinceReferenceDate(fireTime());
}

void NSTimer::setFireDate(NSDate* date) {
    NSRunLoop* runLoop;
    {
        std::lock_guard guard(_lock);
        _fireTime = date->timeIntervalSinceReferenceDate();
        runLoop = _valid ? _runLoop : nullptr;
    }
    // A loop waiting for the old date must wake to wait for the new one.
    if (runLoop)
        runLoop->wakeUp();
}

id NSTimer::userInfo() const {
    std::lock_guard guard(_lock);
    return _userInfo;
}

bool NSTimer::isValid() const {
    std::lock_guard guard(_lock);
    return _valid;
}

void NSTimer::invalidate() {
    // Declared before the guard, so destroyed after the lock is released: the block's captures may
    // have destructors that call this timer and would deadlock.
    Block dropped;
    std::lock_guard guard(_lock);
    _valid = false;
    dropped.swap(_block);
}

NSTimeInterval NSTimer::fireTime() const {
    std::lock_guard guard(_lock);
    return _fireTime;
}

bool NSTimer::attachTo(NSRunLoop* runLoop) {
    std::lock_guard guard(_lock);
    // Claiming again for the same loop succeeds.
    if (_runLoop && _runLoop != runLoop)
        return false;
    _runLoop = runLoop;
    return true;
}

void NSTimer::fire() { runBlock(false, Clock::now()); }

bool NSTimer::fireIfDue(NSTimeInterval now) {
    {
        std::lock_guard guard(_lock);
        // The depth check keeps a block that runs the loop itself from having its own timer fired
        // again inside it.
        if (!_valid || _firingDepth > 0 || _fireTime > now)
            return false;
    }
    runBlock(true, now);
    return true;
}

void NSTimer::runBlock(bool scheduled, NSTimeInterval now) {
    // The block may drop the last other reference, and FiringEnd still needs the timer afterwards.
    Ref<NSTimer> keepAlive(this);
    Block block;
    {
        std::lock_guard guard(_lock);
        if (!_valid)
            return;
        // A copy, because invalidate() may empty _block while the action is running.
        block = _block;
        if (_repeats && scheduled) {
            // With date 30, interval 10 and now 75, floor(4.5) is 4, so the next date is 30 + 5 *
            // 10 = 80. Exactly on time gives 0 and moves one interval on.
            NSTimeInterval missed = std::floor((now - _fireTime) / _interval);
            _fireTime += (missed + 1) * _interval;
        }
        ++_firingDepth;
    }
    // A destructor lowers the count even if the block throws; otherwise fireIfDue() would refuse
    // the timer from then on.
    struct FiringEnd {
        NSTimer* timer;
        ~FiringEnd() {
            std::lock_guard guard(timer->_lock);
            --timer->_firingDepth;
        }
    } firingEnd{this};
    // Done before the block runs, so the block finds its timer invalid and cannot start it again
    // through fire().
    if (!_repeats)
        invalidate();
    block(this);
}
