#pragma once
// What package_oracle.py reads of a document package and its SQLite cache, line by line.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Classes/AppController.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/TestSupport/SyncDeviceProcesses.h"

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

// The package of the home that VORNIX_HOME names and its cache, as the oracle reads them; empty
// while there is none or while it cannot be read whole.
inline std::string homePackageOutput(const std::string& home) {
    namespace fs = std::filesystem;
    const fs::path package = fs::path(home) / "Documents" / AppControllerLocalDataStoreFileName->UTF8String();
    std::string cache;
    std::error_code error;
    const fs::path caches = fs::path(home) / "Library" / "Caches";
    if (fs::exists(caches, error))
        for (const auto& entry : fs::recursive_directory_iterator(caches, error))
            if (entry.path().filename() == XMLDataStoreCacheFileName->UTF8String())
                cache = entry.path().string();
    if (cache.empty() || !fs::exists(package, error))
        return "";
    sync_test::DeviceRun run = sync_test::runCommand(packageOracleCommand(package.string(), cache));
    return run.status == 0 ? run.output : "";
}

inline PackageReading readPackage(const std::string& package, const std::string& cache) {
    return packageReadingOf(commandOutput(packageOracleCommand(package, cache)));
}

}  // namespace vorn_test
