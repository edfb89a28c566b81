/*
 * Carries one sync block through the queues that must give it a turn. Each level registers its
 * release; then either grant lets the sender run the block in waitAndRun, or runHere runs it on
 * another thread while the sender waits. Both use run, which keeps an exception for the sender and
 * lets the levels go.
 */
#include "platform/Foundation/DispatchSyncTurn.h"

#include "platform/Foundation/DispatchCurrentQueue.h"

void DispatchSyncTurn::holdLevel(DispatchQueue* queue, std::function<void()> release) {
    std::lock_guard guard(_lock);
    _levels.emplace_back(queue);
    _releases.push_back(std::move(release));
}

void DispatchSyncTurn::grant() {
    std::lock_guard guard(_lock);
    _granted = true;
    _changed.notify_all();
}

void DispatchSyncTurn::runHere() {
    run();
}

void DispatchSyncTurn::waitAndRun() {
    std::unique_lock guard(_lock);
    _changed.wait(guard, [this] { return _granted || _finished; });
    if (!_finished) {
        // run locks the same mutex, which is not recursive.
        guard.unlock();
        run();
        guard.lock();
    }
    _changed.wait(guard, [this] { return _finished; });
    if (_raised)
        std::rethrow_exception(_raised);
}

void DispatchSyncTurn::run() {
    std::vector<Ref<DispatchQueue>> levels;
    {
        std::lock_guard guard(_lock);
        levels = _levels;
    }
    {
        // The queues it holds count as current, the innermost (the one it was sent to) last.
        std::vector<DispatchCurrentQueueScope> scopes;
        scopes.reserve(levels.size());
        for (auto level = levels.rbegin(); level != levels.rend(); ++level)
            scopes.emplace_back(level->get());
        try {
            _block();
        } catch (...) {
            _raised = std::current_exception();
        }
        // What the block captured goes before a release can start another block.
        _block = nullptr;
    }
    std::vector<std::function<void()>> releases;
    {
        std::lock_guard guard(_lock);
        releases.swap(_releases);
    }
    // The queue it was sent to goes last: its next block then finds the targets free.
    for (auto release = releases.rbegin(); release != releases.rend(); ++release)
        (*release)();
    std::lock_guard guard(_lock);
    // Set last, so the sender returns only after the releases have been called.
    _finished = true;
    _changed.notify_all();
}
