/*
 * Runs blocks on the main run loop or on a pool of detached worker threads, and builds the free
 * dispatch functions on the queue interface. Asynchronous calls check their arguments and hand the
 * block to the queue, while a synchronous call sends a turn that the queue either grants to the
 * sender or runs itself. Delayed blocks become one-shot timers on the main run loop, and
 * dispatch_once needs no queue, just its atomic predicate.
 */
#include "platform/Foundation/Dispatch.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/DispatchCurrentQueue.h"
#include "platform/Foundation/DispatchSyncTurn.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/NSTimer.h"

VORN_DEFINE_CLASS(DispatchQueue, NSObject)

namespace {

void requireBlock(const dispatch_block_t& block) {
    if (!block)
        NSException::raise(NSInvalidArgumentException, NS("A dispatched block is missing."));
}

class MainDispatchQueue final : public DispatchQueue {
public:
    void async(dispatch_block_t block) override {
        requireBlock(block);
        NSRunLoop::mainRunLoop()->performBlock([this, block = std::move(block)]() mutable {
            DispatchCurrentQueueScope scope(this);
            block();
            // Destroys the captures here on the main thread, with the queue still marked as
            // current, even if the run loop keeps the closure a little longer.
            block = nullptr;
        });
    }
    void acceptSyncTurn(const std::shared_ptr<DispatchSyncTurn>& turn, bool) override {
        // The block runs on the main thread instead of the sender's; the captured pointer keeps
        // the turn alive until then.
        NSRunLoop::mainRunLoop()->performBlock([turn] { turn->runHere(); });
    }
    const char* label() const override { return "com.apple.main-thread"; }
    bool isSerial() const override { return true; }
};

// Workers are started as blocks wait and no worker is idle, up to one per processor (at least
// two, so that a block waiting for another still lets it run). They live for the rest of the
// process, as the queue does.
class GlobalDispatchQueue final : public DispatchQueue {
public:
    void async(dispatch_block_t block) override {
        requireBlock(block);
        std::lock_guard guard(_lock);
        _blocks.push_back(std::move(block));
        // The new block is already in the queue, so size - 1 counts those ahead of it. With two
        // idle workers and one block ahead, 2 > 1 leaves a worker for this one; with one idle
        // worker, 1 > 1 fails and a thread is started if the limit allows.
        if (_idleWorkers > _blocks.size() - 1 || _workers >= maximumWorkers()) {
            _ready.notify_one();
            return;
        }
        ++_workers;
        std::thread([this] { work(); }).detach();
    }
    // A sender's turn comes at once: it runs its block on its own thread.
    void acceptSyncTurn(const std::shared_ptr<DispatchSyncTurn>& turn, bool) override { turn->grant(); }
    const char* label() const override { return "com.apple.root.default-priority"; }
    bool isSerial() const override { return false; }

private:
    static size_t maximumWorkers() {
        // hardware_concurrency may return 0 when the number is unknown, which the minimum of two
        // also covers.
        static const size_t count = std::max(2u, std::thread::hardware_concurrency());
        return count;
    }

    void work() {
        std::unique_lock guard(_lock);
        for (;;) {
            // A notified worker still counts as idle until it has the lock again, which is why
            // async compares this count with the queue's length and not with zero.
            ++_idleWorkers;
            _ready.wait(guard, [this] { return !_blocks.empty(); });
            --_idleWorkers;
            dispatch_block_t block = std::move(_blocks.front());
            _blocks.pop_front();
            // The block runs without the lock, so other workers can take blocks meanwhile and the
            // block itself can dispatch to this queue.
            guard.unlock();
            {
                DispatchCurrentQueueScope scope(this);
                block();
            }
            // The captures go before the next block starts, and before the lock is taken again:
            // a capture's destructor may dispatch more blocks.
            block = nullptr;
            guard.lock();
        }
    }

    std::mutex _lock;
    std::condition_variable _ready;
    std::deque<dispatch_block_t> _blocks;
    size_t _workers = 0;
    size_t _idleWorkers = 0;
};

constexpr long OnceDone = -1;
constexpr long OnceRunning = 1;

}  // namespace

dispatch_queue_t dispatch_get_main_queue() {
    static DispatchQueue* const queue = make<MainDispatchQueue>().leakRef();
    return queue;
}

dispatch_queue_t dispatch_get_global_queue(long, unsigned long flags) {
    if (flags != 0)
        return nullptr;
    // The reference is given up on purpose: detached workers use the queue until the process ends,
    // so it must not be destroyed with the statics.
    static DispatchQueue* const queue = make<GlobalDispatchQueue>().leakRef();
    return queue;
}

namespace {

void requireQueue(dispatch_queue_t queue) {
    if (!queue)
        NSException::raise(NSInvalidArgumentException, NS("A block was dispatched to no queue."));
}

// Whether the queue's blocks end up on the main thread.
bool endsOnMainQueue(dispatch_queue_t queue) {
    Ref<DispatchQueue> level = queue;
    while (Ref<DispatchQueue> target = level->targetQueue())
        level = target;
    return level.get() == dispatch_get_main_queue();
}

void syncOnQueue(dispatch_queue_t queue, const dispatch_block_t& block, bool barrier) {
    requireQueue(queue);
    requireBlock(block);
    // A turn that only this thread could give back.
    bool waitsForItself = (barrier || queue->isSerial()) && DispatchThreadHoldsQueue(queue);
    // A target further down matters when it is serial: if the thread is running a block of serial
    // queue B, a sync onto a queue that targets B would wait for that very block.
    for (Ref<DispatchQueue> level = queue->targetQueue(); level && !waitsForItself; level = level->targetQueue())
        waitsForItself = level->isSerial() && DispatchThreadHoldsQueue(level.get());
    // The main thread is refused even outside a block, because the turn would need the run loop
    // that this thread would be holding up.
    if (waitsForItself || (NSThread::isMainThread() && endsOnMainQueue(queue)))
        NSException::raise_format(NSInternalInconsistencyException,
                                  NS("dispatch_sync onto queue \"%s\" would wait for the calling thread itself."),
                                  queue->label());
    auto turn = std::make_shared<DispatchSyncTurn>(block);
    queue->acceptSyncTurn(turn, barrier);
    turn->waitAndRun();
}

}  // namespace

void dispatch_async(dispatch_queue_t queue, dispatch_block_t block) {
    requireQueue(queue);
    queue->async(std::move(block));
}

void dispatch_sync(dispatch_queue_t queue, const dispatch_block_t& block) { syncOnQueue(queue, block, false); }

void dispatch_barrier_async(dispatch_queue_t queue, dispatch_block_t block) {
    requireQueue(queue);
    queue->barrierAsync(std::move(block));
}

void dispatch_barrier_sync(dispatch_queue_t queue, const dispatch_block_t& block) { syncOnQueue(queue, block, true); }

const char* dispatch_queue_get_label(dispatch_queue_t queue) {
    if (queue == DISPATCH_CURRENT_QUEUE_LABEL)
        queue = DispatchCurrentQueue();
    return queue ? queue->label() : "";
}

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta) {
    if (when == DISPATCH_TIME_FOREVER)
        return DISPATCH_TIME_FOREVER;
    // The clock counts from 2001, so an earlier time is negative and is raised to 0 before the
    // conversion to an unsigned type.
    if (when == DISPATCH_TIME_NOW)
        when = static_cast<dispatch_time_t>(std::max(0.0, std::floor(Clock::now() * NSEC_PER_SEC)));
    if (delta < 0)
        return when > dispatch_time_t(-delta) ? when + delta : 1;
    // Comparing with the room left avoids a sum that wraps round; one that would reach or pass
    // forever becomes forever.
    if (dispatch_time_t(delta) >= DISPATCH_TIME_FOREVER - when)
        return DISPATCH_TIME_FOREVER;
    return when + dispatch_time_t(delta);
}

void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block) {
    if (!queue)
        NSException::raise(NSInvalidArgumentException, NS("A block was dispatched to no queue."));
    requireBlock(block);
    if (when == DISPATCH_TIME_FOREVER)
        return;
    if (when == DISPATCH_TIME_NOW) {
        queue->async(std::move(block));
        return;
    }
    // The timer hands the block over when it fires and keeps nothing of it afterwards.
    auto pending = std::make_shared<dispatch_block_t>(std::move(block));
    Ref<DispatchQueue> target = queue;
    // Both scales start at the same moment, so just the unit changes: 1500000000 nanoseconds
    // become 1.5 seconds.
    auto fireDate = NSDate::dateWithTimeIntervalSinceReferenceDate(double(when) / NSEC_PER_SEC);
    auto timer = make<NSTimer>(fireDate.get(), 0, false, [pending, target](NSTimer*) {
        if (*pending)
            target->async(std::exchange(*pending, nullptr));
    });
    NSRunLoop::mainRunLoop()->addTimer_forMode(timer.get(), NSRunLoopCommonModes);
}

void dispatch_once(dispatch_once_t* predicate, const dispatch_block_t& block) {
    // The acquire pairs with the release store of OnceDone, so a caller that returns here also
    // sees what the block wrote.
    if (predicate->load(std::memory_order_acquire) == OnceDone)
        return;
    long expected = 0;
    // On failure, expected receives the value found, which is where the waiting loop below starts.
    if (predicate->compare_exchange_strong(expected, OnceRunning, std::memory_order_acquire)) {
        try {
            block();
        } catch (...) {
            // Back to unused before the waiters wake, so that one of them can claim the run while
            // this caller passes the exception on.
            predicate->store(0, std::memory_order_release);
            predicate->notify_all();
            throw;
        }
        predicate->store(OnceDone, std::memory_order_release);
        predicate->notify_all();
        return;
    }
    // Another caller runs it (or ran it and raised, when the predicate is unused again).
    for (long seen = expected; seen != OnceDone; seen = predicate->load(std::memory_order_acquire)) {
        if (seen == 0) {
            // Competes for the predicate afresh; of several woken callers one wins and the others
            // wait again.
            dispatch_once(predicate, block);
            return;
        }
        // Sleeps while the value is still the one seen. The block must not call dispatch_once on
        // its own predicate, since it would wait here for itself.
        predicate->wait(seen, std::memory_order_acquire);
    }
}
