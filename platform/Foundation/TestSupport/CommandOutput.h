#pragma once
// Runs a shell command for a test's outside oracle and answers what it printed on standard
// output; the test fails when the command exits with an error.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace vorn_test {

inline std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    std::array<char, 4096> buffer;
    size_t read;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

}  // namespace vorn_test
