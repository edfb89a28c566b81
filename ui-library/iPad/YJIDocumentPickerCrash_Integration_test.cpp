// What the picker's duplicate and replacing add leave on disk when their process dies midway:
// Python kills a helper process at each file step of the command and walks the documents folder
// (picker_crash_check.py): each document is there once and whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "platform/Foundation/TestSupport/CommandOutput.h"

// The seed and the number of kill points per command come from VORNIX_CRASH_SEED and
// VORNIX_CRASH_POINTS (0: every step); by default a new seed each run, printed, and eight points.
TEST(YJIDocumentPickerCrash_Integration, EachDocumentStaysOnceAndWholeWhereverTheCommandIsKilled) {
    const char* seed = std::getenv("VORNIX_CRASH_SEED");
    const char* points = std::getenv("VORNIX_CRASH_POINTS");
    std::string chosenSeed = seed ? seed : std::to_string(std::time(nullptr) % 100000);
    std::string output = vorn_test::commandOutput("/usr/bin/python3 " VORNIX_SOURCE_DIR
                                                  "/ui-library/iPad/TestSupport/picker_crash_check.py " PICKER_CRASH_HELPER
                                                  " " KILL_AT_FILE_STEP " --points " + std::string(points ? points : "8") +
                                                  " --seed " + chosenSeed + " 2>&1");
    std::cout << output;
    EXPECT_NE(output.find("seed " + chosenSeed), std::string::npos);
    for (const char* command : {"duplicate: ", "replace: "})
        EXPECT_NE(output.find(command), std::string::npos) << command;
    EXPECT_EQ(output.find("FAILED"), std::string::npos);
}
