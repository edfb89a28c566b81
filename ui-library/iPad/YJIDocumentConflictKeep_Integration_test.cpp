// The conflict screen against an oracle of its own: Python writes the conflict versions into the
// versions folder, reads the rows the screen lists, and walks and hashes what keeping one, two or
// all versions leaves, also when the keep is killed at each of its file steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "platform/Foundation/TestSupport/CommandOutput.h"

namespace {

// VORNIX_CRASH_POINTS (0: every step); by default a new seed each run, printed, and eight points
// a keep: every step of all six keeps takes minutes under the sanitizers.
TEST(YJIDocumentConflictKeep_Integration, KeptVersionsSurviveWholeWhereverTheKeepIsKilled) {
    const char* seed = std::getenv("VORNIX_CRASH_SEED");
    const char* points = std::getenv("VORNIX_CRASH_POINTS");
    const std::string chosenSeed = seed ? seed : std::to_string(std::time(nullptr) % 100000);
    const std::string output = vorn_test::commandOutput(
        "/usr/bin/python3 " VORNIX_SOURCE_DIR "/ui-library/iPad/TestSupport/conflict_keep_check.py " CONFLICT_KEEP_HELPER
        " " KILL_AT_FILE_STEP " --points " + std::string(points ? points : "8") + " --seed " + chosenSeed + " 2>&1");
    std::cout << output;
    EXPECT_NE(output.find("seed " + chosenSeed), std::string::npos);
    for (const char* listed : {"list 2: 3 rows", "list 3: 4 rows"})
        EXPECT_NE(output.find(listed), std::string::npos) << listed;
    for (const char* kept : {"keep rows [1] of 3: ", "keep rows [2, 0] of 3: ", "keep rows [0, 1, 2] of 3: ",
                             "keep rows [3] of 4: ", "keep rows [3, 1] of 4: ", "keep rows [2, 0, 3, 1] of 4: "})
        EXPECT_NE(output.find(kept), std::string::npos) << kept;
    EXPECT_EQ(output.find("FAILED"), std::string::npos);
}

}  // namespace
