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

// Asks the condition every 100 ms for up to ten seconds.
template <class Condition>
bool waitFor(Condition condition) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace vorn_test
