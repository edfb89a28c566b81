#pragma once
// A thread of the process as an object: the main thread, or any other thread, known from the
// moment it first asks. Each thread has one run loop, made when first asked for. A thread's
// identity is its object, never a kernel thread number, which the system hands out again once
// a thread has ended.
//
// Lookups hand out owning references: a worker's thread object and run loop stay usable by
// whoever holds them after the worker has ended (its loop then simply never runs again).
#include <cstdint>
#include <mutex>

#include "platform/Foundation/NSObject.h"

class NSRunLoop;

class NSThread : public NSObject {
    VORN_DECLARE_CLASS(NSThread)
public:
    [[nodiscard]] static Ref<NSThread> currentThread();
    // The process's first thread, whose run loop is the application's event loop; never freed.
    static NSThread* mainThread();
    static bool isMainThread();

    bool isCurrentThread() const;
    // Any thread may ask for another thread's run loop (to add timers or performs to it).
    Ref<NSRunLoop> runLoop();

    NSThread();
    ~NSThread() override;

private:
    friend class NSRunLoop;

    // Unique for the life of the process; the run loop keeps it to know its own thread.
    const uint64_t _serialNumber;
    std::mutex _runLoopLock;
    Ref<NSRunLoop> _runLoop;
};
