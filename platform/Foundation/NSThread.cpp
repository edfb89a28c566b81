#include "platform/Foundation/NSThread.h"

#include <atomic>
#include <unistd.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(NSThread, NSObject)

namespace {

// The main thread is the one whose kernel thread identifier is the process identifier, which
// also tells it apart when a worker asks for it first.
bool onMainThread() { return gettid() == getpid(); }

uint64_t nextSerialNumber() {
    static std::atomic<uint64_t> last = 0;
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

NSThread::NSThread() : _serialNumber(nextSerialNumber()) {}

NSThread::~NSThread() = default;

NSThread* NSThread::mainThread() {
    // Never torn down: timers and performs on the main run loop may outlive every static.
    static NSThread* const main = make<NSThread>().leakRef();
    return main;
}

Ref<NSThread> NSThread::currentThread() {
    thread_local Ref<NSThread> current = onMainThread() ? Ref<NSThread>(mainThread()) : make<NSThread>();
    return current;
}

bool NSThread::isMainThread() { return onMainThread(); }

bool NSThread::isCurrentThread() const { return _serialNumber == currentThread()->_serialNumber; }

Ref<NSRunLoop> NSThread::runLoop() {
    std::lock_guard guard(_runLoopLock);
    if (!_runLoop)
        _runLoop = make<NSRunLoop>(this);
    return _runLoop;
}
