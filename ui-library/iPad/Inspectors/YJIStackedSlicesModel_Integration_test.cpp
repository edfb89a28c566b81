// The stacking of slices checked against an independent model of it: the model, in Python, draws
// random slice lists (with hypothesis) and compares its frames with those of the pane's layout,
// run as a program, frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(YJILayoutStackedSlices, AgreesWithTheModelOverRandomSliceLists) {
    const std::string command = "/usr/bin/python3 " VORNIX_SOURCE_DIR
                                "/ui-library/iPad/Inspectors/TestSupport/stacking_model.py " STACKED_SLICES_LAYOUT
                                " 400 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("agree"), std::string::npos) << output;
}
