#pragma once
// A private X display for a test: an Xvfb server started on a display number it picks itself
// (so tests running at once do not meet), stopped when the object goes away. On a machine whose
// display numbers are handed out, VORNIX_TEST_DISPLAY names the one to use instead. Tests that
// need it fail when it cannot start; they never skip. The server also ends with the thread that
// made it when that thread dies without tearing it down (a sanitizer's abort, a crash), and it
// holds none of the test's output: a runner reading that output would otherwise wait on it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vorn_test {

class XvfbDisplay {
public:
    XvfbDisplay(int width, int height) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            _problem = "no pipe for Xvfb";
            return;
        }
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string writeEnd = std::to_string(pipe[1]);
        const char* given = std::getenv("VORNIX_TEST_DISPLAY");
        const std::string display = given && *given ? std::string(":") + given : std::string();
        // Made before the fork: the child of a threaded process must not allocate.
        std::vector<const char*> arguments = {"Xvfb"};
        if (!display.empty())
            arguments.push_back(display.c_str());
        for (const char* argument :
             {"-displayfd", writeEnd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset"})
            arguments.push_back(argument);
        arguments.push_back(nullptr);
        pid_t parent = getpid();
        _pid = fork();
        if (_pid == 0) {
            // Checked after asking: the parent may have died before the request.
            if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
                _exit(127);
            ::close(pipe[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp("Xvfb", const_cast<char* const*>(arguments.data()));
            _exit(127);
        }
        ::close(pipe[1]);
        // Xvfb writes its display number and a newline once it takes connections, in more than
        // one write: closing the pipe before the newline came would make it fail and quit.
        std::string number;
        pollfd ready{pipe[0], POLLIN, 0};
        char byte;
        while (_pid > 0 && number.find('\n') == std::string::npos && poll(&ready, 1, 30000) == 1 &&
               read(pipe[0], &byte, 1) == 1)
            number += byte;
        if (number.size() > 1 && number.back() == '\n')
            _name = ":" + number.substr(0, number.size() - 1);
        else
            _problem = "Xvfb did not start (is it installed?)";
        ::close(pipe[0]);
    }

    ~XvfbDisplay() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool started() const { return !_name.empty(); }
    // ":N", for the DISPLAY variable.
    const std::string& name() const { return _name; }
    const std::string& problem() const { return _problem; }

private:
    pid_t _pid = -1;
    std::string _name;
    std::string _problem;
};

}  // namespace vorn_test
