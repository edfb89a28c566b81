/*
 * Holds operations until they are ready, then hands them to the main run loop or the global
 * dispatch queue. Adding an operation, changing the limit, an observer's call and the end of a run
 * all lead to startReadyOperations(), which picks what may start under _lock and posts it once the
 * lock is released. _operations owns the operations, while _started holds plain pointers to those
 * already handed out, so run() takes an operation out of both under one lock.
 */
#include "platform/Foundation/NSOperationQueue.h"

#include <algorithm>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSThread.h"

VORN_DEFINE_CLASS(NSOperationQueue, NSObject)

namespace {

NSOperationQueue*& runningOperationQueue() {
    thread_local NSOperationQueue* queue = nullptr;
    return queue;
}

}  // namespace

NSOperationQueue* NSOperationQueue::mainQueue() {
    // The reference is leaked so that the main queue outlives every static object that might still
    // use it at exit.
    static NSOperationQueue* const queue = make<NSOperationQueue>(MainQueueTag{}).leakRef();
    return queue;
}

NSOperationQueue* NSOperationQueue::currentQueue() {
    if (NSOperationQueue* queue = runningOperationQueue())
        return queue;
    return NSThread::isMainThread() ? mainQueue() : nullptr;
}

void NSOperationQueue::addOperation(NSOperation* operation) {
    if (!operation)
        NSException::raise(NSInvalidArgumentException, NS("An operation queue was given no operation."));
    if (operation->isExecuting() || operation->isFinished())
        NSException::raise(NSInvalidArgumentException, NS("An operation that has started cannot be added to a queue."));
    {
        std::lock_guard guard(_lock);
        _operations.emplace_back(operation);
    }
    // An operation waiting for others, or cancelled meanwhile, is looked at again when they finish.
    Ref<NSOperationQueue> self = this;
    auto again = [self] { self->startReadyOperations(); };
    // Registered with _lock released: an operation that has already finished calls its observer at
    // once, and startReadyOperations() takes the same non-recursive lock.
    operation->whenReadyStateMayChange(again);
    Ref<NSArray> dependencies = operation->dependencies();
    for (NSUInteger i = 0; i < dependencies->count(); ++i)
        static_cast<NSOperation*>(dependencies->objectAtIndex(i))->whenReadyStateMayChange(again);
    // An operation with nothing to wait for gets no observer call before it runs, so it has to be
    // started from here.
    startReadyOperations();
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block) {
    addOperation(NSBlockOperation::blockOperationWithBlock(std::move(block)).get());
}

NSInteger NSOperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard guard(_lock);
    return _maxConcurrentOperationCount;
}

void NSOperationQueue::setMaxConcurrentOperationCount(NSInteger count) {
    {
        std::lock_guard guard(_lock);
        // Outside the main queue, a count of 0 starts nothing more until the count is raised; a
        // lower count leaves running operations alone.
        _maxConcurrentOperationCount = count < 0 ? NSOperationQueueDefaultMaxConcurrentOperationCount : count;
    }
    startReadyOperations();
}

NSString* NSOperationQueue::name() const {
    std::lock_guard guard(_lock);
    return _name.get();
}

void NSOperationQueue::setName(NSString* name) {
    Ref<NSString> copied = name ? NSString::stringWithString(name) : nullptr;
    std::lock_guard guard(_lock);
    _name = std::move(copied);
}

NSUInteger NSOperationQueue::operationCount() const {
    std::lock_guard guard(_lock);
    return static_cast<NSUInteger>(_operations.size());
}

Ref<NSArray> NSOperationQueue::operations() const {
    std::lock_guard guard(_lock);
    auto array = NSMutableArray::array();
    for (const auto& operation : _operations)
        array->addObject(operation.get());
    return array;
}

void NSOperationQueue::cancelAllOperations() {
    std::vector<Ref<NSOperation>> operations;
    {
        std::lock_guard guard(_lock);
        // Cancelling works on a copy without the lock, because cancel() can call the observers,
        // which come back into startReadyOperations().
        operations = _operations;
    }
    for (const auto& operation : operations)
        operation->cancel();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock guard(_lock);
    _emptied.wait(guard, [this] { return _operations.empty(); });
}

void NSOperationQueue::startReadyOperations() {
    std::vector<Ref<NSOperation>> ready;
    {
        std::lock_guard guard(_lock);
        // _started is a subset of _operations, so a limit of _operations.size() holds nothing
        // back. The main queue ignores the configured count.
        size_t limit = _maxConcurrentOperationCount < 0 || _isMain ? _operations.size()
                                                                     : static_cast<size_t>(_maxConcurrentOperationCount);
        for (const auto& operation : _operations) {
            if (_started.size() >= limit)
                break;
            if (std::find(_started.begin(), _started.end(), operation.get()) != _started.end())
                continue;
            if (!operation->isReady()) {
                // A serial queue keeps the order in which operations were added.
                if (limit == 1)
                    break;
                // With a limit of 2, A running, B waiting and C ready, B is passed over and C
                // takes the second place.
                continue;
            }
            // Marked while the lock is still held, so that a look from another thread does not
            // hand out the same operation again.
            _started.push_back(operation.get());
            ready.push_back(operation);
        }
    }
    for (auto& operation : ready) {
        Ref<NSOperationQueue> self = this;
        auto work = [self, operation] { self->run(operation); };
        if (_isMain)
            NSRunLoop::mainRunLoop()->performBlock(std::move(work));
        else
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), std::move(work));
    }
}

void NSOperationQueue::run(const Ref<NSOperation>& operation) {
    // The previous value is put back afterwards, since an operation may run inside another one on
    // the same thread, for example when it spins the run loop.
    NSOperationQueue* outer = std::exchange(runningOperationQueue(), this);
    operation->start();
    runningOperationQueue() = outer;
    {
        std::lock_guard guard(_lock);
        std::erase(_started, operation.get());
        std::erase_if(_operations, [&](const Ref<NSOperation>& item) { return item.get() == operation.get(); });
        if (_operations.empty())
            _emptied.notify_all();
    }
    // Looks made while start() was still going counted this operation against the limit; only now
    // is its place free for the next one.
    startReadyOperations();
}
