/*
 * Holds blocks and waiting sync turns in the order they came and hands those that may start to the
 * target queue. Each way in leads through enqueue to startReadyItems and start; when an item ends,
 * finished lowers the counts and calls startReadyItems again, which keeps the queue moving. The
 * lock guards the waiting items, the counts and the target.
 */
#include "platform/Foundation/DispatchCustomQueue.h"

#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/DispatchCurrentQueue.h"
#include "platform/Foundation/DispatchSyncTurn.h"
#include "platform/Foundation/NSException.h"

VORN_DEFINE_CLASS(DispatchCustomQueue, DispatchQueue)

DispatchCustomQueue::DispatchCustomQueue(const char* label, bool concurrent)
    : _label(label ? label : ""), _concurrent(concurrent), _target(dispatch_get_global_queue(0, 0)) {}

void DispatchCustomQueue::async(dispatch_block_t block) {
    if (!block)
        NSException::raise(NSInvalidArgumentException, NS("A dispatched block is missing."));
    enqueue({std::move(block), false, nullptr});
}

void DispatchCustomQueue::barrierAsync(dispatch_block_t block) {
    if (!block)
        NSException::raise(NSInvalidArgumentException, NS("A dispatched block is missing."));
    // On a serial queue the flag stays false, since its blocks run alone anyway.
    enqueue({std::move(block), _concurrent, nullptr});
}

void DispatchCustomQueue::acceptSyncTurn(const std::shared_ptr<DispatchSyncTurn>& turn, bool barrier) {
    enqueue({nullptr, barrier && _concurrent, turn});
}

Ref<DispatchQueue> DispatchCustomQueue::targetQueue() const {
    std::lock_guard guard(_lock);
    return _target;
}

void DispatchCustomQueue::setTargetQueue(DispatchQueue* target) {
    Ref<DispatchQueue> chosen = target ? target : dispatch_get_global_queue(0, 0);
    // Follows the chain of targets from the new one until a queue has none. If A targets B, giving
    // B the target A visits A, then B, and raises before _target has changed.
    for (Ref<DispatchQueue> level = chosen; level; level = level->targetQueue()) {
        if (level.get() == this)
            NSException::raise_format(NSInvalidArgumentException,
                                      NS("Queue \"%s\" cannot target a queue that targets it."), label());
    }
    std::lock_guard guard(_lock);
    _target = std::move(chosen);
}

void DispatchCustomQueue::enqueue(Item item) {
    {
        std::lock_guard guard(_lock);
        _waiting.push_back(std::move(item));
    }
    startReadyItems();
}

void DispatchCustomQueue::startReadyItems() {
    std::vector<Item> ready;
    Ref<DispatchQueue> target;
    {
        std::lock_guard guard(_lock);
        while (!_waiting.empty() && !_barrierRunning) {
            const Item& next = _waiting.front();
            // An item that may not start also holds back those behind it. With two blocks running
            // and a barrier and a block waiting, neither starts until _running is 0; then the
            // barrier starts alone.
            if ((!_concurrent || next.barrier) && _running > 0)
                break;
            ++_running;
            // Read before the pop below, which leaves next referring to nothing.
            _barrierRunning = next.barrier;
            ready.push_back(std::move(_waiting.front()));
            _waiting.pop_front();
            if (!_concurrent)
                break;
        }
        target = _target;
    }
    // Handed over without the lock: a target may run the block at once on this thread.
    for (Item& item : ready)
        start(std::move(item), target);
}

void DispatchCustomQueue::start(Item item, const Ref<DispatchQueue>& target) {
    // Keeps the queue alive until the item has ended, even if its owner has let go.
    Ref<DispatchCustomQueue> self = this;
    bool barrier = item.barrier;
    if (item.turn) {
        // The release is registered before the turn moves on, because the target may grant it at
        // once. The barrier counts on this level only; the target gets an ordinary item.
        item.turn->holdLevel(this, [self, barrier] { self->finished(barrier); });
        target->acceptSyncTurn(item.turn, false);
        return;
    }
    target->async([self, barrier, block = std::move(item.block)]() mutable {
        {
            DispatchCurrentQueueScope scope(self.get());
            block();
        }
        // What the block captured goes before the queue's next block may start.
        block = nullptr;
        self->finished(barrier);
    });
}

void DispatchCustomQueue::finished(bool barrier) {
    {
        std::lock_guard guard(_lock);
        --_running;
        if (barrier)
            _barrierRunning = false;
    }
    startReadyItems();
}

Ref<DispatchQueue> dispatch_queue_create(const char* label, dispatch_queue_attr_t attributes) {
    return make<DispatchCustomQueue>(label, attributes && attributes->concurrent);
}

void dispatch_set_target_queue(dispatch_queue_t queue, dispatch_queue_t target) {
    // A queue of another class is left as it is, without an error.
    if (auto* custom = dynamic_cast<DispatchCustomQueue*>(queue))
        custom->setTargetQueue(target);
}
