#pragma once
// Ends a run loop callout that its item marked as running (the item's flag, set under the
// item's lock before the call): clears the flag under the same lock when the scope ends, even
// when the callout raises. While the flag is set, a run nested inside the callout leaves the
// item alone.
#include <mutex>

class RunningCallout {
public:
    RunningCallout(std::mutex& lock, bool& running) : _lock(lock), _running(running) {}
    RunningCallout(const RunningCallout&) = delete;
    RunningCallout& operator=(const RunningCallout&) = delete;
    ~RunningCallout() {
        std::lock_guard guard(_lock);
        _running = false;
    }

private:
    std::mutex& _lock;
    bool& _running;
};
