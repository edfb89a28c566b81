#pragma once
// A block sent with dispatch_sync waits for its turn on the queue and on every queue the queue
// targets, one level after another, holding each level's turn as it gets it. Once the last level
// (a global queue) grants it, the sending thread runs the block itself, so that a thread waiting
// for its own block never takes a worker; a queue that ends on the main queue runs it on the main
// thread instead. Afterwards every level it held lets its next block go.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Foundation/Dispatch.h"

class DispatchSyncTurn {
public:
    explicit DispatchSyncTurn(dispatch_block_t block) : _block(std::move(block)) {}

    // A level has given its turn; it is let go once the block has run.
    void holdLevel(DispatchQueue* queue, std::function<void()> release);
    // The last level has given its turn: the sending thread may run the block.
    void grant();
    // Runs the block on this thread (the main thread, for a queue that ends on the main queue).
    void runHere();
    // The sending thread: waits for the turn, runs the block when granted, and waits until it
    // has run; what the block raised is raised again here.
    void waitAndRun();

private:
    void run();

    std::mutex _lock;
    std::condition_variable _changed;
    bool _granted = false;
    bool _finished = false;
    dispatch_block_t _block;
    std::exception_ptr _raised;
    // Outermost first: the queue the block was sent to, then the queues it targets.
    std::vector<Ref<DispatchQueue>> _levels;
    std::vector<std::function<void()>> _releases;
};
