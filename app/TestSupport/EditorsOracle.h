#pragma once
// What editors_oracle.py reads with Python's standard library (zipfile, xml.etree, sqlite3,
// plistlib) of a transaction zip, the SQLite cache or the preferences file, line by line.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/CommandOutput.h"

namespace vorn_test {

// The oracle's lines for the command and its arguments (each handed to the shell in single quotes).
inline std::vector<std::string> editorsOracle(const std::vector<std::string>& arguments) {
    std::string command = "/usr/bin/python3 " VORNIX_SOURCE_DIR "/app/TestSupport/editors_oracle.py";
    for (const std::string& argument : arguments) {
        command += " '";
        for (char c : argument)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    std::vector<std::string> lines;
    std::string line;
    for (char c : commandOutput(command)) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

// The oracle's one line, or "" when it printed none.
inline std::string editorsOracleLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> lines = editorsOracle(arguments);
    return lines.empty() ? "" : lines.front();
}

// The names in the later listing of a package's zips that the earlier one lacks, in order.
inline std::vector<std::string> addedNames(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> added;
    for (const std::string& name : after)
        if (std::find(before.begin(), before.end(), name) == before.end())
            added.push_back(name);
    return added;
}

}  // namespace vorn_test
