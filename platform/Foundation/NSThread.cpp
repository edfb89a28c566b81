#include "platform/Foundation/NSThread.h"

#include <unistd.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(NSThread, NSObject)

namespace {

// The main thread is the one whose kernel thread identifier is the process identifier, which
// also tells it apart when a worker asks for it first.
bool onMainThread() { return gettid() == getpid(); }

}  // namespace

NSThread::NSThread(pid_t threadID) : _threadID(threadID) {}

NSThread::~NSThread() = default;

NSThread* NSThread::mainThread() {
    // Never torn down: timers and performs on the main run loop may outlive every static.
    static NSThread* const main = make<NSThread>(getpid()).leakRef();
    return main;
}

NSThread* NSThread::currentThread() {
    thread_local Ref<NSThread> current = onMainThread() ? Ref<NSThread>(mainThread()) : make<NSThread>(gettid());
    return current;
}

bool NSThread::isMainThread() { return onMainThread(); }

bool NSThread::isCurrentThread() const { return _threadID == gettid(); }

NSRunLoop* NSThread::runLoop() {
    std::lock_guard guard(_runLoopLock);
    if (!_runLoop)
        _runLoop = make<NSRunLoop>(_threadID);
    return _runLoop;
}
