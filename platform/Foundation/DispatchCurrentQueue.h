#pragma once
// Which queues the calling thread is running a block of, innermost last: a block of a queue that
// targets another runs inside the target's turn, so both count. dispatch_sync reads it to refuse
// a wait that could never end, and dispatch_queue_get_label to name the current queue.
#include "platform/Foundation/Dispatch.h"

class DispatchCurrentQueueScope {
public:
    explicit DispatchCurrentQueueScope(DispatchQueue* queue);
    ~DispatchCurrentQueueScope();
    DispatchCurrentQueueScope(DispatchCurrentQueueScope&& other) noexcept;
    DispatchCurrentQueueScope(const DispatchCurrentQueueScope&) = delete;
    DispatchCurrentQueueScope& operator=(const DispatchCurrentQueueScope&) = delete;
    DispatchCurrentQueueScope& operator=(DispatchCurrentQueueScope&&) = delete;

private:
    bool _active = true;
};

// The innermost queue whose block the thread runs; the main queue on the main thread outside any
// block; null on any other thread outside a block.
DispatchQueue* DispatchCurrentQueue();
// Whether the thread runs a block of the queue, at any depth.
bool DispatchThreadHoldsQueue(const DispatchQueue* queue);
