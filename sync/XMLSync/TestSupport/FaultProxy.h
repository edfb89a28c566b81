#pragma once
// A fault-injecting HTTP proxy (fault_proxy.py) between a test's client and its WebDAV server,
// started for one test and stopped when the object goes away. Fails the test loudly when it
// cannot start.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/TestSupport/LoopbackPorts.h"

extern char** environ;

namespace sync_test {

// Whether the proxy logging to this file holds back an answer now.
inline bool faultProxyHeldAnAnswer(const std::string& log) {
    std::ifstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with("held "))
            return true;
    return false;
}

class FaultProxy {
public:
    // Rules as fault_proxy.py takes them ("MOVE:2:500"); with a log path, each request is
    // appended there; a held answer goes out once the file at the release path exists.
    FaultProxy(int upstreamPort, const std::vector<std::string>& rules, const std::string& log = "",
               const std::string& release = "")
        : _port(loopback::freeLoopbackPort()) {
        // Debian's interpreter, which the install script brings, rather than whatever wrapper
        // stands first on the PATH: a test starts many proxies.
        std::vector<std::string> arguments = {"/usr/bin/python3", VORNIX_SOURCE_DIR "/sync/XMLSync/TestSupport/fault_proxy.py",
                                              std::to_string(_port), std::to_string(upstreamPort)};
        arguments.insert(arguments.end(), rules.begin(), rules.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> settings;
        for (char** entry = environ; *entry; ++entry)
            settings.emplace_back(*entry);
        if (!log.empty())
            settings.push_back("FAULT_PROXY_LOG=" + log);
        if (!release.empty())
            settings.push_back("FAULT_PROXY_RELEASE=" + release);
        std::vector<char*> envp;
        for (std::string& setting : settings)
            envp.push_back(setting.data());
        envp.push_back(nullptr);
        if (posix_spawn(&_pid, "/usr/bin/python3", nullptr, nullptr, argv.data(), envp.data()) != 0)
            throw std::runtime_error("cannot start the fault proxy");
        for (int attempt = 0; attempt < 400 && !loopback::portAccepts(_port); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!loopback::portAccepts(_port))
            throw std::runtime_error("the fault proxy did not start");
    }
    ~FaultProxy() {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    int _port;
    pid_t _pid = 0;
};

}  // namespace sync_test
