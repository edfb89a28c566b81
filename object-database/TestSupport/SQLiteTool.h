#pragma once
// Runs the sqlite3 command-line tool on a database file: an outside reader of what the object
// database writes. Its output, or what it wrote before failing (the test then fails).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vorn_test {

inline std::string sqliteTool(const std::string& path, const std::string& command) {
    std::string output;
    std::string line = "sqlite3 '" + path + "' '" + command + "'";
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        EXPECT_EQ(pclose(pipe), 0) << line;
    }
    return output;
}

}  // namespace vorn_test
