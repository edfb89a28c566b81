/*
 * Runs a unit of work once, moving it from Waiting through Executing to Finished under a lock, and
 * tells others when its readiness may have changed. The work, completion block and observers are
 * called with that lock released, so they can query or change the operation. Finishing, cancelling
 * and removing a dependency each notify the observers, which can then ask isReady again. The block
 * operation supplies main() from a list of blocks under a separate lock.
 */
#include "platform/Foundation/NSOperation.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(NSOperation, NSObject)
VORN_DEFINE_CLASS(NSBlockOperation, NSOperation)

void NSOperation::start() {
    bool cancelled;
    {
        std::lock_guard guard(_lock);
        if (_state != State::Waiting)
            NSException::raise(NSInvalidArgumentException, NS("An operation was started twice."));
        _state = State::Executing;
        // Read in the same locked step as the state change. A cancelled operation skips main() but
        // still reaches Finished, so waiters and dependent operations are not left hanging.
        cancelled = _cancelled;
    }
    if (!cancelled)
        main();
    std::function<void()> completion;
    {
        std::lock_guard guard(_lock);
        _state = State::Finished;
        // Moving the block out lets it run after the lock is released and frees its captures when
        // start() returns. Waiters are notified before it runs, so waitUntilFinished may return
        // while it is still going.
        completion = std::move(_completionBlock);
        _finished.notify_all();
    }
    if (completion)
        completion();
    tellObservers();
}

void NSOperation::cancel() {
    {
        std::lock_guard guard(_lock);
        // A repeated cancel, or one after the finish, changes nothing and so tells nobody.
        if (_cancelled || _state == State::Finished)
            return;
        _cancelled = true;
    }
    tellObservers();
}

bool NSOperation::isCancelled() const {
    std::lock_guard guard(_lock);
    return _cancelled;
}

bool NSOperation::isExecuting() const {
    std::lock_guard guard(_lock);
    return _state == State::Executing;
}

bool NSOperation::isFinished() const {
    std::lock_guard guard(_lock);
    return _state == State::Finished;
}

bool NSOperation::isReady() const {
    std::vector<Ref<NSOperation>> dependencies;
    {
        std::lock_guard guard(_lock);
        // Cancelling overrides unfinished dependencies: the operation can be started at once and
        // finish without doing its work.
        if (_cancelled)
            return true;
        // Working on a copy means this lock is released before isFinished takes each dependency's
        // own, so two operations' locks are never held together here.
        dependencies = _dependencies;
    }
    for (const auto& dependency : dependencies) {
        if (!dependency->isFinished())
            return false;
    }
    return true;
}

void NSOperation::addDependency(NSOperation* operation) {
    if (!operation || operation == this)
        NSException::raise(NSInvalidArgumentException, NS("An operation cannot depend on itself or on nothing."));
    std::lock_guard guard(_lock);
    for (const auto& dependency : _dependencies) {
        // Adding the same dependency twice keeps one entry.
        if (dependency.get() == operation)
            return;
    }
    _dependencies.emplace_back(operation);
}

void NSOperation::removeDependency(NSOperation* operation) {
    {
        std::lock_guard guard(_lock);
        std::erase_if(_dependencies, [operation](const Ref<NSOperation>& dependency) { return dependency.get() == operation; });
    }
    // Dropping the last unfinished dependency can make the operation ready. The lock is released
    // first because tellObservers takes it again.
    tellObservers();
}

Ref<NSArray> NSOperation::dependencies() const {
    std::lock_guard guard(_lock);
    auto array = NSMutableArray::array();
    for (const auto& dependency : _dependencies)
        array->addObject(dependency.get());
    return array;
}

void NSOperation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard guard(_lock);
    _completionBlock = std::move(block);
}

void NSOperation::waitUntilFinished() {
    std::unique_lock guard(_lock);
    _finished.wait(guard, [this] { return _state == State::Finished; });
}

void NSOperation::whenReadyStateMayChange(std::function<void()> observer) {
    {
        std::lock_guard guard(_lock);
        // Checking the state and storing the observer under one lock leaves no gap for a finish to
        // slip through: the observer is either in the list when the finish collects it, or called
        // right here.
        if (_state != State::Finished) {
            _observers.push_back(std::move(observer));
            return;
        }
    }
    observer();
}

void NSOperation::tellObservers() {
    std::vector<std::function<void()>> observers;
    {
        // At the finish the list is emptied, releasing whatever the observers captured; before
        // that a copy is called and the list stays for later changes.
        std::lock_guard guard(_lock);
        // A cancel tells them too, but only the finish is final.
        if (_state == State::Finished)
            observers.swap(_observers);
        else
            observers = _observers;
    }
    for (auto& observer : observers)
        observer();
}

Ref<NSBlockOperation> NSBlockOperation::blockOperationWithBlock(std::function<void()> block) {
    auto operation = make<NSBlockOperation>();
    operation->addExecutionBlock(std::move(block));
    return operation;
}

void NSBlockOperation::addExecutionBlock(std::function<void()> block) {
    if (!block)
        NSException::raise(NSInvalidArgumentException, NS("A block operation's block is missing."));
    std::lock_guard guard(_blocksLock);
    _blocks.push_back(std::move(block));
}

void NSBlockOperation::main() {
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard guard(_blocksLock);
        // Taking the whole list first lets the blocks run in the order added without holding
        // _blocksLock, which addExecutionBlock also needs.
        blocks.swap(_blocks);
    }
    for (auto& block : blocks)
        block();
}
