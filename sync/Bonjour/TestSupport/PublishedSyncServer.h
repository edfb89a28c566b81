#pragma once
// A desktop sync server as another machine on the network would announce it, through the mDNS
// daemon's own publishing tool: a host name whose address is on loopback (where the test's
// server listens) and a "_vornx-sync._tcp." service (or another type) on that host with the given
// TXT entries.
// Both tools run as children until stop() or the end of the object, and die with the test
// program.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bonjour_test {

class PublishedSyncServer {
public:
    PublishedSyncServer(const std::string& host, const std::string& name, int port,
                        const std::vector<std::string>& txtEntries, const std::string& type = "_vornx-sync._tcp") {
        _children.push_back(spawn({"avahi-publish", "-a", "-R", host, "127.0.0.1"}));
        std::vector<std::string> service{"avahi-publish", "-s", "-H", host, name, type, std::to_string(port)};
        service.insert(service.end(), txtEntries.begin(), txtEntries.end());
        _children.push_back(spawn(service));
    }
    ~PublishedSyncServer() { stop(); }
    PublishedSyncServer(const PublishedSyncServer&) = delete;
    PublishedSyncServer& operator=(const PublishedSyncServer&) = delete;

    // Withdraws the service and the host name.
    void stop() {
        for (pid_t child : _children) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
        _children.clear();
    }

private:
    static pid_t spawn(const std::vector<std::string>& arguments) {
        pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("cannot start " + arguments.front());
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    std::vector<pid_t> _children;
};

}  // namespace bonjour_test
