/*
 * Keeps a stack for each thread of the queues whose blocks it is running. A scope pushes its queue
 * when made and pops whatever is on top when it ends, so scopes must nest on one thread; the
 * lookups read the top or search the whole stack.
 */
#include "platform/Foundation/DispatchCurrentQueue.h"

#include <algorithm>
#include <vector>

#include "platform/Foundation/NSThread.h"

namespace {

std::vector<DispatchQueue*>& heldQueues() {
    thread_local std::vector<DispatchQueue*> queues;
    return queues;
}

}  // namespace

DispatchCurrentQueueScope::DispatchCurrentQueueScope(DispatchQueue* queue) {
    heldQueues().push_back(queue);
}

// The entry stays on the stack; only the duty to pop it moves, so it is popped once.
DispatchCurrentQueueScope::DispatchCurrentQueueScope(DispatchCurrentQueueScope&& other) noexcept {
    other._active = false;
}

DispatchCurrentQueueScope::~DispatchCurrentQueueScope() {
    if (_active)
        heldQueues().pop_back();
}

DispatchQueue* DispatchCurrentQueue() {
    auto& queues = heldQueues();
    if (!queues.empty())
        return queues.back();
    return NSThread::isMainThread() ? dispatch_get_main_queue() : nullptr;
}

bool DispatchThreadHoldsQueue(const DispatchQueue* queue) {
    auto& queues = heldQueues();
    return std::find(queues.begin(), queues.end(), queue) != queues.end();
}
