#pragma once
// What transactions_oracle.py finds when it reads a server's database folder over WebDAV, with the
// test server's Basic password, beside a device's package: "server N", "device N" and a
// line for each transaction file that only one side has or that differs between them.
#include <string>

#include "platform/Foundation/TestSupport/CommandOutput.h"

namespace vorn_test {

inline std::string compareServerAndDeviceTransactions(const std::string& folderURL, const std::string& package) {
    return commandOutput("python3 " VORNIX_SOURCE_DIR "/app/TestSupport/transactions_oracle.py '" + folderURL +
                         "' sync s3cret '" + package + "'");
}

// The oracle's answer when both sides hold the same count of identical files.
inline std::string sameTransactions(size_t count) {
    return "server " + std::to_string(count) + "\ndevice " + std::to_string(count) + "\n";
}

}  // namespace vorn_test
