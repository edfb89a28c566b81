#pragma once
// A queue of one's own (dispatch_queue_create): serial or concurrent, with barriers, handing each
// block that may start to the queue it targets.
#include <deque>
#include <mutex>
#include <string>

#include "platform/Foundation/Dispatch.h"

class DispatchCustomQueue final : public DispatchQueue {
    VORN_DECLARE_CLASS(DispatchCustomQueue)
public:
    DispatchCustomQueue(const char* label, bool concurrent);

    void async(dispatch_block_t block) override;
    void barrierAsync(dispatch_block_t block) override;
    void acceptSyncTurn(const std::shared_ptr<DispatchSyncTurn>& turn, bool barrier) override;
    const char* label() const override { return _label.c_str(); }
    bool isSerial() const override { return !_concurrent; }
    Ref<DispatchQueue> targetQueue() const override;
    void setTargetQueue(DispatchQueue* target);

private:
    struct Item {
        dispatch_block_t block;
        bool barrier = false;
        // Set for a sender waiting in dispatch_sync instead of a block.
        std::shared_ptr<DispatchSyncTurn> turn;
    };

    void enqueue(Item item);
    // Starts the waiting items that may start now.
    void startReadyItems();
    void start(Item item, const Ref<DispatchQueue>& target);
    void finished(bool barrier);

    const std::string _label;
    const bool _concurrent;
    mutable std::mutex _lock;
    std::deque<Item> _waiting;
    size_t _running = 0;
    bool _barrierRunning = false;
    Ref<DispatchQueue> _target;
};
