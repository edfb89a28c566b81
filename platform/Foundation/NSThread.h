#pragma once
// A thread of the process as an object: the main thread, or any other thread, known from the
// moment it first asks. Each thread has one run loop, made when first asked for.
#include <mutex>
#include <sys/types.h>

#include "platform/Foundation/NSObject.h"

class NSRunLoop;

class NSThread : public NSObject {
    VORN_DECLARE_CLASS(NSThread)
public:
    static NSThread* currentThread();
    // The process's first thread, whose run loop is the application's event loop.
    static NSThread* mainThread();
    static bool isMainThread();

    bool isCurrentThread() const;
    // Any thread may ask for another thread's run loop (to add timers or performs to it).
    NSRunLoop* runLoop();

    explicit NSThread(pid_t threadID);
    ~NSThread() override;

private:
    const pid_t _threadID;
    std::mutex _runLoopLock;
    Ref<NSRunLoop> _runLoop;
};
