#pragma once
// Queues of operations. The main queue runs its operations on the main thread's run loop in the
// common modes, in the order they became ready. A queue of one's own runs them on worker threads
// (the global dispatch queue), at most maxConcurrentOperationCount at once (one: a serial queue,
// in the order they were added), each once the operations it depends on have finished.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSOperation.h"

class NSString;

// As many operations at once as the queue sees fit.
inline constexpr NSInteger NSOperationQueueDefaultMaxConcurrentOperationCount = -1;

class NSOperationQueue : public NSObject {
    VORN_DECLARE_CLASS(NSOperationQueue)
    struct MainQueueTag {};

public:
    NSOperationQueue() = default;
    explicit NSOperationQueue(MainQueueTag) : _isMain(true) {}
    static NSOperationQueue* mainQueue();
    // The queue whose operation the calling thread runs; else the main queue on the main thread,
    // null on other threads.
    static NSOperationQueue* currentQueue();

    // Any thread may add operations. An operation belongs to one queue and is added once.
    void addOperation(NSOperation* operation);
    void addOperationWithBlock(std::function<void()> block);

    NSInteger maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(NSInteger count);
    NSString* name() const;
    void setName(NSString* name);

    // The operations not yet finished, in the order they were added.
    NSUInteger operationCount() const;
    Ref<NSArray> operations() const;
    // Cancels every operation not yet finished: those not started never run.
    void cancelAllOperations();
    // Blocks the calling thread until every operation, those added meanwhile too, has finished.
    void waitUntilAllOperationsAreFinished();

private:
    void startReadyOperations();
    void run(const Ref<NSOperation>& operation);

    const bool _isMain = false;
    mutable std::mutex _lock;
    std::condition_variable _emptied;
    std::vector<Ref<NSOperation>> _operations;
    std::vector<NSOperation*> _started;
    NSInteger _maxConcurrentOperationCount = NSOperationQueueDefaultMaxConcurrentOperationCount;
    Ref<NSString> _name;
};
