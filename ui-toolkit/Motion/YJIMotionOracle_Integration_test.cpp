// The toolkit's motion arithmetic against Python written from its description: edge autoscroll
// steps in numpy's single precision, and the rotation recognizer's directions through math.atan2.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-toolkit/Gestures/YJIRotationGestureRecognizer.h"
#include "ui-toolkit/Motion/UIScrollView+YJIAutoscroll.h"

namespace {

// Reads one number a line from the oracle's output.
std::vector<double> numbers(const std::string& output) {
    // Reading stops at the first text that is not a number, so a script that fails gives a short
    // list, which the size checks in the tests catch.
    std::vector<double> read;
    std::istringstream in(output);
    for (double value; in >> value;)
        read.push_back(value);
    return read;
}

// Closing the file flushes the script to disk before python opens it.
std::string oracle(vorn_test::TemporaryFolder& folder, const std::string& script) {
    FILE* file = std::fopen(folder.path("oracle.py").c_str(), "w");
    std::fputs(script.c_str(), file);
    std::fclose(file);
    // The system's python has numpy from the distribution.
    return vorn_test::commandOutput("/usr/bin/python3 " + folder.path("oracle.py"));
}

TEST(YJIMotionOracle_Integration, AutoscrollStepsMatchSinglePrecisionArithmetic) {
    std::vector<double> distances;
    for (int i = 0; i <= 400; ++i)
        distances.push_back(i * 0.37);
    // These add chosen ratios to the even grid from 0 to 148. For 3.025 the ratio to 48.4 is 1/16,
    // whose fourth root is 0.5, so the step is 7.08, floored to 7; for 48.4 the ratio is 1 and the
    // step is 14.
    for (double d : {3.025, 48.4, 96.8, 1e-6, 0.0001, 500.0})
        distances.push_back(d);
    std::ostringstream list;
    // Seventeen significant digits carry a double through text unchanged, so python works on the
    // same inputs.
    list.precision(17);
    for (double d : distances)
        list << d << ",";
    vorn_test::TemporaryFolder folder("autoscroll-oracle");
    const std::vector<double> expected = numbers(oracle(folder,
        "import numpy as np\n"
        "for d in [" + list.str() + "]:\n"
        "    ratio = np.float32(d / 48.4)\n"
        "    step = np.float32(14.166667) * np.power(ratio, np.float32(0.25), dtype=np.float32)\n"
        "    print(float(np.floor(step)))\n"));
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(expected.size(), distances.size());
    for (size_t i = 0; i < distances.size(); ++i)
        EXPECT_EQ(YJIAutoscrollStep(distances[i]), expected[i]) << "at " << distances[i];
}

TEST(YJIMotionOracle_Integration, RotationDirectionsMatchMathAtan2) {
    // The grid covers all four quadrants, both axes and the zero vector.
    std::vector<std::pair<double, double>> vectors;
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j)
            vectors.emplace_back(i * 17.5, j * 9.25);
    // This vector has length 100 and points 10 degrees below zero, so the expected angle is about
    // 350 after wrapping.
    vectors.emplace_back(98.4807753012208, -17.3648177666930);
    // Barely off the vertical axis, this lies just under 270 degrees, by less than a float can
    // show.
    vectors.emplace_back(-1e-9, -50);
    std::ostringstream list;
    list.precision(17);
    for (const auto& [dx, dy] : vectors)
        list << "(" << dx << "," << dy << "),";
    vorn_test::TemporaryFolder folder("rotation-oracle");
    const std::vector<double> expected = numbers(oracle(folder,
        "import math\n"
        "for dx, dy in [" + list.str() + "]:\n"
        "    a = math.atan2(dy, dx) * 360 / (2 * math.pi)\n"
        "    print(repr(((a % 360) + 360) % 360))\n"));
    ASSERT_EQ(expected.size(), vectors.size());
    for (size_t i = 0; i < vectors.size(); ++i) {
        const float angle = YJIRotationGestureRecognizer::angleOfVector(vectors[i].first, vectors[i].second);
        // The expected double is narrowed to float, so that both sides carry the same rounding.
        EXPECT_EQ(angle, static_cast<float>(expected[i])) << vectors[i].first << ", " << vectors[i].second;
    }
}

}  // namespace
