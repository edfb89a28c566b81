// What the picker's duplicate and replacing add leave on disk when their process dies midway:
// Python kills a helper process at each file step of the command and walks the documents folder
// (picker_crash_check.py): each document is there once and whole.
#include <gtest/gtest.h>

#include "ui-library/iPad/TestSupport/CrashCheckRun.h"

TEST(YJIDocumentPickerCrash_Integration, EachDocumentStaysOnceAndWholeWhereverTheCommandIsKilled) {
    const std::string output = vorn_test::runFrameCrashCheck("picker_crash_check.py", PICKER_CRASH_HELPER);
    for (const char* command : {"duplicate: ", "replace: "})
        EXPECT_NE(output.find(command), std::string::npos) << command;
}
