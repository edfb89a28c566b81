#pragma once
// Queues of blocks, with the platform's names: the main queue, whose blocks run one after
// another on the main thread's run loop (in the common modes, so a tracked touch does not hold
// them back), and one global concurrent queue, whose blocks run on a pool of worker threads as
// soon as a worker is free. Every priority of the global queue answers that one queue.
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

#include "platform/Foundation/NSObject.h"

class DispatchQueue;
using dispatch_queue_t = DispatchQueue*;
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

class DispatchQueue : public NSObject {
    VORN_DECLARE_CLASS(DispatchQueue)
public:
    // Any thread may add a block; a missing block is a programmer error.
    virtual void async(dispatch_block_t block) = 0;
    // The queue's label, as the platform names its own queues.
    virtual const char* label() const = 0;
};

dispatch_queue_t dispatch_get_main_queue();
// The flags are reserved and must be 0.
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);

// The time delta nanoseconds after when (DISPATCH_TIME_NOW: the clock's present time);
// DISPATCH_TIME_FOREVER stays forever.
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);
// Adds the block to the queue once the clock reaches when; at DISPATCH_TIME_FOREVER never.
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);

// Runs the block once for the life of the predicate: the first caller runs it, the others
// (on any thread) wait until it has returned. A block that raises leaves the predicate unused.
void dispatch_once(dispatch_once_t* predicate, const dispatch_block_t& block);
