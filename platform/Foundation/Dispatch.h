#pragma once
// Queues of blocks, with the platform's names: the main queue, whose blocks run one after
// another on the main thread's run loop (in the common modes, so a tracked touch does not hold
// them back), and one global concurrent queue, whose blocks run on a pool of worker threads as
// soon as a worker is free. Every priority of the global queue answers that one queue.
//
// Queues of one's own (dispatch_queue_create) are serial (one block at a time, in the order
// they came) or concurrent (blocks side by side, a barrier block alone once those before it have
// ended). Their blocks run on the queue they target, the global queue unless set otherwise, so a
// serial queue that targets another serial queue takes turns with that queue's own blocks.
// Groups gather blocks on any queues and tell when all of them have ended.
//
// A block runs exactly once and is destroyed, with everything it captured, on the thread that
// ran it, after it returned: what it holds lives at least as long as it runs, whoever else lets
// go meanwhile. A block that raises ends the program, as an uncaught exception does.
//
// Times are nanoseconds on the replaceable clock (Clock.h): a test with a virtual clock moves a
// delayed block's time forward as it moves everything else. The delay is kept by a timer on the
// main thread's run loop, the application's event loop, which hands the block to its queue when
// it fires.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Foundation/NSObject.h"

class DispatchGroup;
class DispatchQueue;
class DispatchSyncTurn;
using dispatch_queue_t = DispatchQueue*;
using dispatch_group_t = DispatchGroup*;
using dispatch_block_t = std::function<void()>;
using dispatch_time_t = uint64_t;
// Zero before the first dispatch_once, as a static or a zeroed field is.
using dispatch_once_t = std::atomic<long>;

inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~dispatch_time_t(0);
inline constexpr int64_t NSEC_PER_SEC = 1000000000;
inline constexpr int64_t NSEC_PER_MSEC = 1000000;
inline constexpr int64_t NSEC_PER_USEC = 1000;

// The platform's priorities of the global queue.
inline constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
inline constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = INT16_MIN;

// What dispatch_queue_create makes: DISPATCH_QUEUE_SERIAL (null) or DISPATCH_QUEUE_CONCURRENT.
struct DispatchQueueAttributes {
    bool concurrent;
};
using dispatch_queue_attr_t = const DispatchQueueAttributes*;
inline constexpr DispatchQueueAttributes DispatchConcurrentQueueAttributes{true};
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_SERIAL = nullptr;
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_CONCURRENT = &DispatchConcurrentQueueAttributes;
// dispatch_queue_get_label's argument for the queue whose block is running.
inline constexpr dispatch_queue_t DISPATCH_CURRENT_QUEUE_LABEL = nullptr;

class DispatchQueue : public NSObject {
    VORN_DECLARE_CLASS(DispatchQueue)
public:
    // Any thread may add a block; a missing block is a programmer error.
    virtual void async(dispatch_block_t block) = 0;
    // A concurrent queue of one's own runs it alone; on any other queue it is a plain block.
    virtual void barrierAsync(dispatch_block_t block) { async(std::move(block)); }
    // Lets the turn go to its sender once every block before it (and, for a barrier, beside it)
    // has ended, on this queue and on the queues it targets.
    virtual void acceptSyncTurn(const std::shared_ptr<DispatchSyncTurn>& turn, bool barrier) = 0;
    // The queue's label, as the platform names its own queues.
    virtual const char* label() const = 0;
    virtual bool isSerial() const = 0;
    // The queue whose turns this one's blocks take; null for the main and the global queue.
    virtual Ref<DispatchQueue> targetQueue() const { return nullptr; }
};

dispatch_queue_t dispatch_get_main_queue();
// The flags are reserved and must be 0.
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);

// A serial or concurrent queue named by the label (copied; null for none) that targets the
// global queue. It lives while someone holds it or a block of it waits or runs.
[[nodiscard]] Ref<DispatchQueue> dispatch_queue_create(const char* label, dispatch_queue_attr_t attributes);
// The queue's label ("" for none); DISPATCH_CURRENT_QUEUE_LABEL names the queue whose block is
// running (the main queue on the main thread outside any block, "" elsewhere).
const char* dispatch_queue_get_label(dispatch_queue_t queue);
// Later blocks of a queue of one's own run in the target's turns (null: the global queue). The
// main and the global queue keep their place. A target that leads back to the queue raises.
void dispatch_set_target_queue(dispatch_queue_t queue, dispatch_queue_t target);

// Runs the block on the queue, in its turn there, and returns when it has run; the calling
// thread runs it itself unless the queue ends on the main queue. Waiting on a serial queue whose
// block the thread is running (or for a barrier on a concurrent one, or on the main queue from
// the main thread) could never end: it raises NSInternalInconsistencyException instead.
void dispatch_sync(dispatch_queue_t queue, const dispatch_block_t& block);
void dispatch_barrier_async(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_barrier_sync(dispatch_queue_t queue, const dispatch_block_t& block);

[[nodiscard]] Ref<DispatchGroup> dispatch_group_create();
void dispatch_group_async(dispatch_group_t group, dispatch_queue_t queue, dispatch_block_t block);
void dispatch_group_enter(dispatch_group_t group);
// More leaves than enters is a programmer error.
void dispatch_group_leave(dispatch_group_t group);
// Waits until the group is empty or the clock reaches timeout; 0 when empty, else non-zero.
long dispatch_group_wait(dispatch_group_t group, dispatch_time_t timeout);
// Adds the block to the queue once the group is empty (at once when it already is).
void dispatch_group_notify(dispatch_group_t group, dispatch_queue_t queue, dispatch_block_t block);

// The time delta nanoseconds after when (DISPATCH_TIME_NOW: the clock's present time);
// DISPATCH_TIME_FOREVER stays forever.
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);
// Adds the block to the queue once the clock reaches when; at DISPATCH_TIME_FOREVER never.
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);

// Runs the block once for the life of the predicate: the first caller runs it, the others
// (on any thread) wait until it has returned. A block that raises leaves the predicate unused.
void dispatch_once(dispatch_once_t* predicate, const dispatch_block_t& block);

// Callers of dispatch_group_create hold the group it makes.
#include "platform/Foundation/DispatchGroup.h"
