/*
 * Runs a selector on a chosen thread by queueing a block on that thread's run loop, optionally
 * holding the caller until the block is gone. Caller and block share a Completion; the block also
 * owns a CompletionNotice, whose destructor marks the Completion done and wakes the waiter.
 */
#include "platform/Foundation/NSObject+NSThreadPerformAdditions.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSThread.h"

namespace {

struct Completion {
    std::mutex lock;
    std::condition_variable condition;
    bool done = false;

    void wait() {
        // Testing done under the lock covers a perform that ended before the wait began, as well
        // as spurious wakeups.
        std::unique_lock guard(lock);
        condition.wait(guard, [this] { return done; });
    }
};

// Owned by the queued perform alone: whether the perform ran, raised or was dropped unrun with
// its loop, the waiter is released when the perform goes away.
struct CompletionNotice {
    explicit CompletionNotice(std::shared_ptr<Completion> completion) : completion(std::move(completion)) {}
    CompletionNotice(const CompletionNotice&) = delete;
    CompletionNotice& operator=(const CompletionNotice&) = delete;
    std::shared_ptr<Completion> completion;
    ~CompletionNotice() {
        {
            std::lock_guard guard(completion->lock);
            completion->done = true;
        }
        completion->condition.notify_all();
    }
};

}  // namespace

void performSelectorOnMainThread_withObject_waitUntilDone(NSObject* self, const Selector& selector,
                                                          NSObject* argument, bool wait) {
    performSelector_onThread_withObject_waitUntilDone(self, selector, NSThread::mainThread(), argument, wait);
}

void performSelector_onThread_withObject_waitUntilDone(NSObject* self, const Selector& selector, NSThread* thread,
                                                       NSObject* argument, bool wait) {
    // Blocking here would stop the very loop that has to run the block, so the selector is
    // performed directly.
    if (wait && thread->isCurrentThread()) {
        selector.perform(self, argument);
        return;
    }
    auto completion = std::make_shared<Completion>();
    auto notice = std::make_shared<CompletionNotice>(completion);
    // The notice is moved in, leaving the caller no share of it: a share kept here would hold off
    // its destructor, and the wait below would never end.
    thread->runLoop()->performBlock(
        [target = id(self), selector, argument = id(argument), notice = std::move(notice)] {
            selector.perform(target, argument);
        });
    if (wait)
        completion->wait();
}
