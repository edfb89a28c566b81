#pragma once
// A piece of work for an operation queue: it starts once the operations it depends on have
// finished (on any queue), runs main() unless it was cancelled first, and then finishes, waking
// whoever waits for it and the queues of the operations that depend on it.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSObject.h"

class NSOperation : public NSObject {
    VORN_DECLARE_CLASS(NSOperation)
public:
    // The work; nothing in the base class.
    virtual void main() {}
    // Runs main() on the calling thread unless the operation was cancelled, then finishes. The
    // operation queue calls it; starting an operation twice is a programmer error.
    void start();

    // A cancelled operation that has not started never runs its main(); it no longer waits for
    // its dependencies either, so its queue lets it go at once.
    void cancel();
    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    // Every dependency has finished (or the operation was cancelled).
    bool isReady() const;

    // Dependencies are set before the operation is added to a queue.
    void addDependency(NSOperation* operation);
    void removeDependency(NSOperation* operation);
    Ref<NSArray> dependencies() const;

    // Runs once the operation has finished, on the thread that ran it.
    void setCompletionBlock(std::function<void()> block);
    void waitUntilFinished();

    // Called once when the operation finishes or becomes ready through a cancel; an operation
    // that has already finished calls it at once.
    void whenReadyStateMayChange(std::function<void()> observer);

private:
    enum class State { Waiting, Executing, Finished };

    void tellObservers();

    mutable std::mutex _lock;
    std::condition_variable _finished;
    State _state = State::Waiting;
    bool _cancelled = false;
    std::vector<Ref<NSOperation>> _dependencies;
    std::function<void()> _completionBlock;
    std::vector<std::function<void()>> _observers;
};

// Runs its blocks one after another.
class NSBlockOperation : public NSOperation {
    VORN_DECLARE_CLASS(NSBlockOperation)
public:
    [[nodiscard]] static Ref<NSBlockOperation> blockOperationWithBlock(std::function<void()> block);
    // Blocks are added before the operation starts.
    void addExecutionBlock(std::function<void()> block);
    void main() override;

private:
    std::mutex _blocksLock;
    std::vector<std::function<void()>> _blocks;
};
