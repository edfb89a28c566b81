#pragma once
// Independent checks written in Python, run beside the tests: a script of TestSupport/ with its
// arguments, and a scratch folder of the system's temporary folder for the files they read.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace inspector_test {

// The check's exit status and what it printed.
inline std::pair<int, std::string> runPythonCheck(const std::string& script, const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " VORNIX_SOURCE_DIR "/ui-library/iPad/Inspectors/TestSupport/" +
                                script + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pipe ? ::pclose(pipe) : -1;
    return {status, output};
}

inline std::string scratchPath(const std::string& folder, const std::string& name) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / folder;
    std::filesystem::create_directories(path);
    return (path / name).string();
}

}  // namespace inspector_test
