#pragma once
// Runs one of the frame's Python crash checks (TestSupport/<script>) on its helper program and
// the killer, and answers what it printed, having printed it too. The seed and the number of kill
// points per case come from VORNIX_CRASH_SEED and VORNIX_CRASH_POINTS (0: every step); by default
// a new seed each run and eight points, the first, the last and a seeded sample: every step of
// every case takes minutes under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "platform/Foundation/TestSupport/CommandOutput.h"

namespace vorn_test {

inline std::string runFrameCrashCheck(const std::string& script, const std::string& helper) {
    const char* seed = std::getenv("VORNIX_CRASH_SEED");
    const char* points = std::getenv("VORNIX_CRASH_POINTS");
    const std::string chosenSeed = seed ? seed : std::to_string(std::time(nullptr) % 100000);
    const std::string output =
        commandOutput("/usr/bin/python3 " VORNIX_SOURCE_DIR "/ui-library/iPad/TestSupport/" + script + " " + helper + " " +
                      KILL_AT_FILE_STEP + " --points " + std::string(points ? points : "8") + " --seed " + chosenSeed +
                      " 2>&1");
    std::cout << output;
    EXPECT_NE(output.find("seed " + chosenSeed), std::string::npos);
    EXPECT_EQ(output.find("FAILED"), std::string::npos);
    return output;
}

}  // namespace vorn_test
