// The conflict screen against an oracle of its own: Python writes the conflict versions into the
// versions folder, reads the rows the screen lists, and walks and hashes what keeping one, two or
// all versions leaves, also when the keep is killed at each of its file steps.
#include <gtest/gtest.h>

#include "ui-library/iPad/TestSupport/CrashCheckRun.h"

namespace {

TEST(YJIDocumentConflictKeep_Integration, KeptVersionsSurviveWholeWhereverTheKeepIsKilled) {
    const std::string output = vorn_test::runFrameCrashCheck("conflict_keep_check.py", CONFLICT_KEEP_HELPER);
    for (const char* listed : {"list 2: 3 rows", "list 3: 4 rows"})
        EXPECT_NE(output.find(listed), std::string::npos) << listed;
    for (const char* kept : {"keep rows [1] of 3: ", "keep rows [2, 0] of 3: ", "keep rows [0, 1, 2] of 3: ",
                             "keep rows [3] of 4: ", "keep rows [3, 1] of 4: ", "keep rows [2, 0, 3, 1] of 4: "})
        EXPECT_NE(output.find(kept), std::string::npos) << kept;
}

}  // namespace
