/*
 * Counts the work entered into a group and tells waiters and notifications when the count falls to
 * zero. dispatch_group_async puts enter and leave around a block, and callers may pair them by
 * hand. The lock guards the count and the pending notifications, but is released before a
 * notification goes to its queue.
 */
#include "platform/Foundation/DispatchGroup.h"

#include <chrono>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(DispatchGroup, NSObject)

void DispatchGroup::enter() {
    std::lock_guard guard(_lock);
    ++_count;
}

void DispatchGroup::leave() {
    std::vector<std::pair<Ref<DispatchQueue>, dispatch_block_t>> due;
    {
        std::lock_guard guard(_lock);
        // Tested before the decrement, so an extra leave raises and the count stays at 0.
        if (_count == 0)
            NSException::raise(NSInternalInconsistencyException, NS("A dispatch group was left more often than entered."));
        if (--_count > 0)
            return;
        // Taking the list out sends each notification once and leaves an empty list for the
        // group's next use.
        due.swap(_notifications);
        _emptied.notify_all();
    }
    for (auto& [queue, block] : due)
        queue->async(std::move(block));
}

bool DispatchGroup::waitUntil(dispatch_time_t timeout) {
    std::unique_lock guard(_lock);
    auto isEmpty = [this] { return _count == 0; };
    if (timeout == DISPATCH_TIME_FOREVER) {
        _emptied.wait(guard, isEmpty);
        return true;
    }
    // The deadline is a time of the replaceable clock; the wait itself is in real time, taken
    // once, so a virtual clock that stands still does not make it endless.
    double seconds = timeout == DISPATCH_TIME_NOW ? 0 : double(timeout) / NSEC_PER_SEC - Clock::now();
    // A deadline already past gives a span of 0, which only tests the count. With the clock at
    // 1000 s, a timeout of 1002 s waits at most 2 s.
    auto span = std::chrono::duration<double>(seconds > 0 ? seconds : 0);
    return _emptied.wait_for(guard, span, isEmpty);
}

void DispatchGroup::notify(dispatch_queue_t queue, dispatch_block_t block) {
    if (!queue || !block)
        NSException::raise(NSInvalidArgumentException, NS("A group's notification needs a queue and a block."));
    {
        std::lock_guard guard(_lock);
        // The test and the append share one lock, so the last leave cannot slip between them and
        // strand the notification.
        if (_count > 0) {
            _notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

Ref<DispatchGroup> dispatch_group_create() { return make<DispatchGroup>(); }

void dispatch_group_async(dispatch_group_t group, dispatch_queue_t queue, dispatch_block_t block) {
    if (!queue || !block)
        NSException::raise(NSInvalidArgumentException, NS("A group's block needs a queue and a block."));
    // Entered before the block is sent, so a wait or notify that follows already counts it, and
    // its leave cannot come first.
    group->enter();
    Ref<DispatchGroup> held = group;
    queue->async([held, block = std::move(block)]() mutable {
        block();
        // What the block captured goes before a waiter can learn that the group is empty.
        block = nullptr;
        held->leave();
    });
}

void dispatch_group_enter(dispatch_group_t group) { group->enter(); }
void dispatch_group_leave(dispatch_group_t group) { group->leave(); }

long dispatch_group_wait(dispatch_group_t group, dispatch_time_t timeout) { return group->waitUntil(timeout) ? 0 : 1; }

void dispatch_group_notify(dispatch_group_t group, dispatch_queue_t queue, dispatch_block_t block) {
    group->notify(queue, std::move(block));
}
