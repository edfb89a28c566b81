#pragma once
// A lock with a condition number, as the delegate's background-operation lock uses it: a worker
// takes it when the condition is the one it waits for and leaves it with a new one. The main
// thread reads the condition without taking the lock, so it is kept in an atomic that only
// holders of the lock change.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSTypes.h"

class ConditionLock : public NSObject {
public:
    explicit ConditionLock(NSInteger condition) : _condition(condition) {}

    NSInteger condition() const { return _condition.load(std::memory_order_acquire); }
    void lock() { _mutex.lock(); }
    void unlock() {
        _mutex.unlock();
        _changed.notify_all();
    }
    void lockWhenCondition(NSInteger condition) {
        std::unique_lock<std::mutex> hold(_mutex);
        _changed.wait(hold, [&] { return _condition.load(std::memory_order_acquire) == condition; });
        hold.release();
    }
    bool tryLock() { return _mutex.try_lock(); }
    void unlockWithCondition(NSInteger condition) {
        _condition.store(condition, std::memory_order_release);
        unlock();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::atomic<NSInteger> _condition;
};
