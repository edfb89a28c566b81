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
        std::string log = (_folder / "radicale.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int failed = posix_spawnp(&_pid, "radicale", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            throw std::runtime_error("Radicale could not be started (is the radicale package installed?)");
        for (int attempt = 0; attempt < 400 && !portAccepts(_port); ++attempt) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid)
                throw std::runtime_error("Radicale stopped at once; see " + log);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (!portAccepts(_port))
            throw std::runtime_error("Radicale did not start; see " + log);
    }

    std::filesystem::path _folder;
    int _port = 0;
    pid_t _pid = 0;
};

}  // namespace caldav_test
