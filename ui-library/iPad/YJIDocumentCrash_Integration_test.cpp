// What a document leaves on disk when its process dies in the middle of a save, an autosave or a
// close: Python kills a helper process at each file step of the operation and walks the tree
// (document_crash_check.py), hashing the document and checking every preview with jpeginfo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "platform/Foundation/TestSupport/CommandOutput.h"

// The seed and the number of kill points per operation come from VORNIX_CRASH_SEED and
// VORNIX_CRASH_POINTS (0: every step); by default a new seed each run, printed, and eight points.
TEST(YJIDocumentCrash_Integration, TheDocumentStaysWholeAndThePreviewsSoundWhereverItsProcessIsKilled) {
    const char* seed = std::getenv("VORNIX_CRASH_SEED");
    const char* points = std::getenv("VORNIX_CRASH_POINTS");
    std::string chosenSeed = seed ? seed : std::to_string(std::time(nullptr) % 100000);
    std::string output = vorn_test::commandOutput("/usr/bin/python3 " VORNIX_SOURCE_DIR
                                                  "/ui-library/iPad/TestSupport/document_crash_check.py " DOCUMENT_CRASH_HELPER
                                                  " " KILL_AT_FILE_STEP " --points " + std::string(points ? points : "8") +
                                                  " --seed " + chosenSeed + " 2>&1");
    std::cout << output;
    EXPECT_NE(output.find("seed " + chosenSeed), std::string::npos);
    for (const char* operation : {"save: ", "autosave: ", "close: "})
        EXPECT_NE(output.find(operation), std::string::npos) << operation;
    EXPECT_EQ(output.find("FAILED"), std::string::npos);
}
