#pragma once
// What package_oracle.py reads of a document package and its SQLite cache, line by line.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/CommandOutput.h"

namespace vorn_test {

struct PackageReading {
    std::vector<std::string> lines;
    std::string output;

    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // The rest of each line that starts with the prefix, in the oracle's order.
    std::vector<std::string> after(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line.substr(prefix.size()));
        return found;
    }
};

inline std::string packageOracleCommand(const std::string& package, const std::string& cache) {
    return "python3 " VORNIX_SOURCE_DIR "/app/TestSupport/package_oracle.py '" + package + "' '" + cache + "'";
}

inline PackageReading packageReadingOf(std::string output) {
    PackageReading reading;
    reading.output = std::move(output);
    std::stringstream stream(reading.output);
    for (std::string line; std::getline(stream, line);)
        reading.lines.push_back(line);
    return reading;
}

inline PackageReading readPackage(const std::string& package, const std::string& cache) {
    return packageReadingOf(commandOutput(packageOracleCommand(package, cache)));
}

}  // namespace vorn_test
