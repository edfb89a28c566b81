/*
 * Checks valueAtTime against a second solver, a Python script that works in exact fractions. The
 * test writes the script and one input line per curve and sample into a temporary folder, runs it
 * with python3, and compares the printed results in the same order. It needs /usr/bin/python3 on
 * the machine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"

namespace {

// Solves x(t) = x by bisection in exact fractions, then prints y(t), for each line of input
// "c1x c1y c2x c2y x".
constexpr const char* BezierScript = R"(import sys
from fractions import Fraction as F
def coord(p1, p2, t):
    u = 1 - t
    return 3*u*u*t*p1 + 3*u*t*t*p2 + t*t*t
for line in sys.stdin:
    c1x, c1y, c2x, c2y, x = (F(v) for v in line.split())
    lo, hi = F(0), F(1)
    for _ in range(50):
        mid = (lo + hi) / 2
        if coord(c1x, c2x, mid) < x: lo = mid
        else: hi = mid
    print(float(coord(c1y, c2y, (lo + hi) / 2)))
)";

TEST(CAMediaTimingFunction_Integration, ProgressMatchesAnIndependentSolveOfTheCurve) {
    vorn_test::TemporaryFolder folder("bezier");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // script is run.
    std::ofstream(folder.path("bezier.py")) << BezierScript;
    struct Curve {
        Ref<CAMediaTimingFunction> function;
        const char* name;
    };
    const Curve curves[] = {
        {CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn), "ease in"},
        {CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut), "ease out"},
        {CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut), "ease in, ease out"},
        {CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionDefault), "default"},
        // Flat at both ends, where Newton's steps stall; and overshooting the end value.
        {CAMediaTimingFunction::functionWithControlPoints(1, 0, 0, 1), "steep middle"},
        {CAMediaTimingFunction::functionWithControlPoints(0.3, 1.6, 0.7, -0.4), "overshoot"},
    };
    const double samples[] = {0, 0.01, 0.1, 0.25, 0.37, 0.5, 0.63, 0.75, 0.9, 0.99, 1};
    std::ostringstream input;
    for (const Curve& curve : curves)
        for (double x : samples) {
            // Read back from the function, so the script gets the points as stored, with x
            // clamped.
            const CGPoint c1 = curve.function->controlPointAtIndex(1), c2 = curve.function->controlPointAtIndex(2);
            // The stream's default of six significant digits is enough: these inputs have at most
            // two decimals, so the script reads them exactly.
            input << c1.x << ' ' << c1.y << ' ' << c2.x << ' ' << c2.y << ' ' << x << '\n';
        }
    std::ofstream(folder.path("input.txt")) << input.str();
    std::istringstream expected(
        vorn_test::commandOutput("/usr/bin/python3 " + folder.path("bezier.py") + " < " + folder.path("input.txt")));
    // The loops must run in the same order as those that wrote the input, since the output carries
    // no labels.
    for (const Curve& curve : curves)
        for (double x : samples) {
            double y;
            // Stops at the first missing number, for example when the script did not run, instead
            // of comparing against nothing.
            ASSERT_TRUE(expected >> y);
            EXPECT_NEAR(curve.function->valueAtTime(x), y, 1e-6) << curve.name << " at " << x;
        }
}

}  // namespace
