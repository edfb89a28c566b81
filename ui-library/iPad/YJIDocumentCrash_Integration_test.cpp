// What a document leaves on disk when its process dies in the middle of a save, an autosave or a
// close: Python kills a helper process at each file step of the operation and walks the tree
// (document_crash_check.py), hashing the document and checking every preview with jpeginfo.
#include <gtest/gtest.h>

#include "ui-library/iPad/TestSupport/CrashCheckRun.h"

TEST(YJIDocumentCrash_Integration, TheDocumentStaysWholeAndThePreviewsSoundWhereverItsProcessIsKilled) {
    const std::string output = vorn_test::runFrameCrashCheck("document_crash_check.py", DOCUMENT_CRASH_HELPER);
    for (const char* operation : {"save: ", "autosave: ", "close: "})
        EXPECT_NE(output.find(operation), std::string::npos) << operation;
}
