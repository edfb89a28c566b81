#pragma once
// The application's own program, the one scripts/run.sh starts, in its SDL window on a private X
// display: a process of its own over the container it is given, its window found by xdotool,
// shell scripts played on the display against that window ($WINDOW) and frames taken by
// ImageMagick's import. The process is ended when the object goes away. Tests that need it fail
// when the display or the program cannot start; they never skip.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKitHost/TestSupport/XvfbDisplay.h"
#include "sync/XMLSync/TestSupport/SyncDeviceProcesses.h"

extern char** environ;

namespace vorn_test {

class ApplicationProcess {
public:
    // Starts the program with VORNIX_HOME naming the home and no message bus (passwords go to
    // the owner-only file of the home, never to a desktop's keyring), then waits for its window.
    ApplicationProcess(const std::string& home, const char* folderName) : _folder(folderName) {
        if (!_display.started()) {
            _problem = _display.problem();
            return;
        }
        std::vector<std::string> variables = {"DISPLAY=" + _display.name(), "VORNIX_HOME=" + home,
                                              "DBUS_SESSION_BUS_ADDRESS=unix:path=" + _folder.path("no-bus")};
        for (char** variable = environ; *variable; ++variable) {
            const std::string entry = *variable;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "VORNIX_HOME" && name != "DBUS_SESSION_BUS_ADDRESS")
                variables.push_back(entry);
        }
        // Made before the fork: the child of a threaded process must not allocate.
        std::vector<char*> environment;
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        const std::string output = _folder.path("output");
        char* const arguments[] = {const_cast<char*>(VORNIX_APPLICATION), nullptr};
        _pid = fork();
        if (_pid == 0) {
            if (int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); file >= 0) {
                dup2(file, STDOUT_FILENO);
                dup2(file, STDERR_FILENO);
            }
            execve(VORNIX_APPLICATION, arguments, environment.data());
            _exit(127);
        }
        if (_pid < 0) {
            _problem = "cannot start " VORNIX_APPLICATION;
            return;
        }
        sync_test::DeviceRun found = sync_test::runCommand("DISPLAY=" + _display.name() +
                                                           " timeout 30 xdotool search --sync --onlyvisible --pid " +
                                                           std::to_string(_pid) + " | head -n 1");
        _window = found.output.substr(0, found.output.find('\n'));
        if (_window.empty())
            _problem = "the program's window did not come up: " + sync_test::runCommand("cat " + output).output;
    }
    ~ApplicationProcess() { stop(); }
    ApplicationProcess(const ApplicationProcess&) = delete;
    ApplicationProcess& operator=(const ApplicationProcess&) = delete;

    bool started() const { return !_window.empty(); }
    const std::string& problem() const { return _problem; }
    // The program's window, as xdotool names it.
    const std::string& window() const { return _window; }
    // Whether the program still runs.
    bool running() const { return _pid > 0 && waitpid(_pid, nullptr, WNOHANG) == 0; }
    // Holds the program (SIGSTOP), lets it go on (SIGCONT) or ends it at once (SIGKILL).
    void signal(int number) {
        if (_pid <= 0)
            return;
        kill(_pid, number);
        if (number == SIGKILL) {
            waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }

    // Plays the shell script on the display, WINDOW naming the program's window; answers whether
    // it ended well.
    bool play(const std::string& script) {
        sync_test::DeviceRun run = runOnDisplay(script);
        EXPECT_EQ(run.status, 0) << script << "\n" << run.output;
        return run.status == 0;
    }
    // The same, answering how the script ended rather than expecting it to end well.
    sync_test::DeviceRun runOnDisplay(const std::string& script) {
        return sync_test::runCommand("export DISPLAY=" + _display.name() + " WINDOW=" + _window + "; " + script);
    }
    bool capture(const std::string& path) { return play("import -window $WINDOW png24:" + path); }
    // The same once the window's picture has stopped changing (an editor sliding into place).
    bool captureSettled(const std::string& path) { return waitUntilSettled(path) && capture(path); }
    // Waits until the window shows a picture that has stopped changing: two raw pictures a moment
    // apart that are equal and not of one colour (a window mapped before the program first drew
    // it), or the last after ten seconds. The folder of the path holds the raw pictures meanwhile.
    bool waitUntilSettled(const std::string& path) {
        const std::string earlier = path + ".earlier.rgb";
        const std::string later = path + ".later.rgb";
        auto pixels = [](const std::string& file) {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        auto drawn = [](const std::string& picture) {
            return picture.size() > 3 && picture.find_first_not_of(picture.substr(0, 3)) != std::string::npos;
        };
        if (!play("import -window $WINDOW rgb:" + earlier))
            return false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool played = true;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!(played = play("import -window $WINDOW rgb:" + later)))
                break;
            const std::string picture = pixels(later);
            if ((picture == pixels(earlier) && drawn(picture)) || std::chrono::steady_clock::now() > limit)
                break;
            std::rename(later.c_str(), earlier.c_str());
        }
        std::remove(earlier.c_str());
        std::remove(later.c_str());
        return played;
    }
    // What the program has written to its standard output and error so far.
    std::string output() const { return sync_test::runCommand("cat " + _folder.path("output")).output; }
    // The shell words that start the program once more over the home on the same display, as
    // the constructor does, with the arguments (shell words too) and its output in the file;
    // they end when that copy ends.
    static std::string anotherCopyCommand(const std::string& home, const std::string& output,
                                          const std::string& arguments = "") {
        return "VORNIX_HOME=" + sync_test::shellQuoted(home) +
               " DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent timeout 60 " VORNIX_APPLICATION " " + arguments +
               " > " + sync_test::shellQuoted(output) + " 2>&1";
    }

    // Asks the program to end, then ends it for good when it has not gone within seconds.
    void stop() {
        if (_pid <= 0)
            return;
        kill(_pid, SIGTERM);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                kill(_pid, SIGKILL);
                waitpid(_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        _pid = -1;
    }

private:
    XvfbDisplay _display{1100, 1100};
    TemporaryFolder _folder;
    pid_t _pid = -1;
    std::string _window;
    std::string _problem;
};

}  // namespace vorn_test
