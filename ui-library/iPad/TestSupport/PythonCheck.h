#pragma once
// Runs one of the frame's Python checks (TestSupport/<script>) with the arguments, for what our
// own code should not be the judge of; answers the exit status and everything it printed.
#include <cstdio>
#include <string>
#include <utility>

namespace vorn_test {

inline std::pair<int, std::string> runPythonCheck(const std::string& script, const std::string& arguments) {
    const std::string command =
        "/usr/bin/python3 " VORNIX_SOURCE_DIR "/ui-library/iPad/TestSupport/" + script + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    return {pipe ? ::pclose(pipe) : -1, output};
}

// The text as one shell word.
inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace vorn_test
