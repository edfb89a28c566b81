#pragma once
// Runs a Python script as an independent oracle for a test: the script reads one case per line
// on its standard input and writes one answer per line. One process serves a whole table.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_test {

// The answer lines, or an empty list when python3 could not run the script; the exit status
// goes to *status.
inline std::vector<std::string> runPython(const std::string& script, const std::vector<std::string>& inputLines,
                                          int* status = nullptr) {
    char scriptPath[] = "/tmp/vornix-oracle-XXXXXX";
    char inputPath[] = "/tmp/vornix-oracle-XXXXXX";
    int scriptFile = mkstemp(scriptPath);
    int inputFile = mkstemp(inputPath);
    std::vector<std::string> answers;
    if (scriptFile >= 0 && inputFile >= 0) {
        close(scriptFile);
        close(inputFile);
        std::ofstream(scriptPath) << script;
        std::ofstream input(inputPath);
        for (const std::string& line : inputLines)
            input << line << '\n';
        input.close();
        std::string command = std::string("python3 ") + scriptPath + " < " + inputPath;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::string output;
            char buffer[4096];
            size_t got;
            while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                output.append(buffer, got);
            int exit = pclose(pipe);
            if (status)
                *status = exit;
            std::istringstream lines(output);
            for (std::string line; std::getline(lines, line);)
                answers.push_back(line);
        }
    }
    unlink(scriptPath);
    unlink(inputPath);
    return answers;
}

// Lower-case hexadecimal of bytes, the safe way to hand any text to an oracle on one line.
inline std::string hexOf(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

}  // namespace vorn_test
