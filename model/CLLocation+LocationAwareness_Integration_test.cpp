/*
 * Checks the coordinate texts, which are computed from binary doubles, against a Python script
 * that truncates the same decimal texts in decimal arithmetic. The script prints one line for each
 * line it reads, so answers are paired with coordinates by position. A second test uses fixed
 * strings for the joined pair and for a value that is no angle.
 */
#include "model/CLLocation+LocationAwareness.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/TestSupport/PythonOracle.h"

namespace {

// Degrees, minutes, seconds and hundredths, each truncated, from the decimal text itself.
constexpr const char* TruncationScript = R"(
import sys
from decimal import Decimal, ROUND_FLOOR
for line in sys.stdin:
    x = Decimal(line.strip())
    sign = '-' if x < 0 else '+'
    f = abs(x)
    d = int(f)
    f -= d
    m = int((f * 60).to_integral_value(ROUND_FLOOR))
    s = (f * 60 - m) * 60
    whole = int(s.to_integral_value(ROUND_FLOOR))
    h = int(((s - whole) * 100).to_integral_value(ROUND_FLOOR))
    print('%s%d\u00b0 %d\' %d.%02d"' % (sign, d, m, whole, h))
)";

TEST(CLLocationLocationAwareness_Integration, DegreeTextsTruncateAsDecimalArithmeticDoes) {
    // Values just under a boundary show rounding up: 89.999999 is 32399999.64 hundredths of a
    // second and must give 89° 59' 59.99". -0.0001 must keep its sign although its degrees are 0.
    const std::vector<std::string> coordinates = {
        "10.5", "-0.25", "0", "-12.5", "48.8566", "2.3522", "-33.8688", "151.2093", "89.999999", "-179.9999999",
        "0.0000027", "45.1234567", "-0.0001", "179.99", "37.774929", "-122.419416", "0.016666666",
    };
    int status = 0;
    std::vector<std::string> expected = vorn_test::runPython(TruncationScript, coordinates, &status);
    ASSERT_EQ(status, 0);
    // Must stop the test on a mismatch, as the loop indexes both lists together.
    ASSERT_EQ(expected.size(), coordinates.size());
    for (size_t index = 0; index < coordinates.size(); ++index)
        EXPECT_EQ(coordinateString(nullptr, std::stod(coordinates[index]))->UTF8String(), expected[index])
            << coordinates[index];
}

TEST(CLLocationLocationAwareness_Integration, LatitudeLongitudeTextAndNoAngle) {
    Ref<CLLocation> place = make<CLLocation>(10.5, -0.25);
    EXPECT_EQ(latitudeLongitudeString(place)->UTF8String(), "+10° 30' 0.00\", -0° 15' 0.00\"");
    EXPECT_EQ(coordinateString(nullptr, std::nan(""))->UTF8String(), "");
}

}  // namespace
