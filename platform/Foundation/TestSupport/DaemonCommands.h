#pragma once
// What the helpers that start daemons for tests share: running a tool quietly for its exit
// status, and waiting a bounded time for a daemon to answer.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace vorn_test {

// The exit status of a shell command, its output discarded; -1 when it did not exit.
inline int runQuietly(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks the condition every 100 ms for up to 40 seconds: a daemon started beside a full build
// on every core has been seen to take over 20 s to answer its first call.
template <class Condition>
bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace vorn_test
