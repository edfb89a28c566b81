#pragma once
// A private CalDAV server (Radicale) for integration tests: its own storage folder, a free
// loopback port, a plain htpasswd file with one user, and rights that let each user reach only
// their own collections. Made once per test program and stopped when the program ends; a server
// that does not start fails the test loudly.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/TestSupport/LoopbackPorts.h"

extern char** environ;

namespace caldav_test {

using loopback::freeLoopbackPort;
using loopback::portAccepts;

class RadicaleServer {
public:
    static constexpr const char* user = "alice";
    static constexpr const char* password = "wonder land";

    static RadicaleServer& shared() {
        static RadicaleServer server;
        return server;
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    int port() const { return _port; }

    ~RadicaleServer() {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

private:
    RadicaleServer() {
        char pattern[] = "/tmp/vornix-radicale-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("no folder for Radicale");
        _folder = pattern;
        std::ofstream(_folder / "users") << user << ":" << password << "\n";
        // A port found free may be taken by another program before Radicale binds it; Radicale
        // then stops at once, and starts again on another port.
        for (int attempt = 1; !start(); ++attempt) {
            if (attempt == startAttempts)
                throw std::runtime_error("Radicale stopped at once " + std::to_string(startAttempts) +
                                         " times; see " + logPath());
        }
    }

    std::string logPath() const { return (_folder / "radicale.log").string(); }

    // Starts Radicale on a free port; false when it stopped before it accepted connections.
    bool start() {
        _port = freeLoopbackPort();
        std::vector<std::string> arguments = {"radicale",
                                              "--config", "",
                                              "--server-hosts", "127.0.0.1:" + std::to_string(_port),
                                              "--storage-filesystem-folder", (_folder / "collections").string(),
                                              "--auth-type", "htpasswd",
                                              "--auth-htpasswd-filename", (_folder / "users").string(),
                                              "--auth-htpasswd-encryption", "plain",
                                              "--auth-delay", "0",
                                              "--rights-type", "owner_only",
                                              "--logging-level", "warning"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string log = logPath();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int failed = posix_spawnp(&_pid, "radicale", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            throw std::runtime_error("Radicale could not be started (is the radicale package installed?)");
        // Under a loaded machine Python takes its time to start: wait up to a minute.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!portAccepts(_port)) {
            if (stopped())
                return false;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(_pid, SIGTERM);
                waitpid(_pid, nullptr, 0);
                throw std::runtime_error("Radicale did not start within a minute; see " + log);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // Something else may have answered on the port while Radicale failed to bind it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !stopped();
    }

    bool stopped() {
        int status = 0;
        return waitpid(_pid, &status, WNOHANG) == _pid;
    }

    static constexpr int startAttempts = 3;
    std::filesystem::path _folder;
    int _port = 0;
    pid_t _pid = 0;
};

}  // namespace caldav_test
