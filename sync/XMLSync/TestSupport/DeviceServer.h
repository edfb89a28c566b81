#pragma once
// A device of a sync test or benchmark run as a process of its own, and what one of its commands
// printed. Needs no test framework, so that benchmarks can drive devices too.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace sync_test {

// A command's exit status and what it printed.
struct DeviceRun {
    int status = -1;
    std::string output;
    // The lines that start with the word, without it.
    std::vector<std::string> lines(const std::string& word) const {
        std::vector<std::string> found;
        std::istringstream stream(output);
        for (std::string line; std::getline(stream, line);)
            if (line.starts_with(word + " "))
                found.push_back(line.substr(word.size() + 1));
        return found;
    }
};

// A device process that takes commands one a line and keeps its store open between them, so a
// schedule pays for starting a process once per device. What it logs goes to a file.
class DeviceServer {
public:
    DeviceServer(const std::vector<std::string>& command, const std::string& log) {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make pipes for a device process");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<std::string> arguments = command;
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int spawned = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        _input = fdopen(input[1], "w");
        _output = fdopen(output[0], "r");
        if (spawned != 0)
            throw std::runtime_error("cannot start a device process");
    }
    ~DeviceServer() {
        fclose(_input);
        int status = 0;
        waitpid(_pid, &status, 0);
        fclose(_output);
    }
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // The command's output up to its "done STATUS" line; status -1 when the process ended first.
    DeviceRun command(const std::string& line) {
        send(line);
        return receive();
    }
    // The two halves of a command, so that commands of several devices can run at once.
    void send(const std::string& line) {
        fprintf(_input, "%s\n", line.c_str());
        fflush(_input);
    }
    DeviceRun receive() {
        DeviceRun run;
        std::array<char, 4096> buffer;
        while (fgets(buffer.data(), buffer.size(), _output)) {
            std::string text = buffer.data();
            if (text.starts_with("done ")) {
                run.status = std::atoi(text.c_str() + 5);
                return run;
            }
            run.output += text;
        }
        return run;
    }

private:
    pid_t _pid = 0;
    FILE* _input = nullptr;
    FILE* _output = nullptr;
};

}  // namespace sync_test
