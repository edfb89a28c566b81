#include "model/CLLocation+LocationAwareness.h"

#include <cmath>

namespace {
constexpr double HundredthsOfSecondPerDegree = 360000;
// Degrees come as binary doubles: 48.8566 is stored a hair below its decimal value, and
// truncating that would lose a hundredth of a second. A millionth of a hundredth is far below
// any coordinate's precision and far above the multiplication's rounding error.
constexpr double DecimalSlack = 1e-6;
}  // namespace

Ref<NSString> coordinateString(CLLocation*, double degrees) {
    // No angle (not finite, or beyond a whole turn): nothing to write.
    if (!std::isfinite(degrees) || std::fabs(degrees) > 360)
        return NS("");
    const long long hundredths =
        static_cast<long long>(std::floor(std::fabs(degrees) * HundredthsOfSecondPerDegree + DecimalSlack));
    const long long wholeDegrees = hundredths / 360000;
    const long long minutes = hundredths / 6000 % 60;
    const long long seconds = hundredths / 100 % 60;
    return NSString::stringWithFormat(NS("%@%lld° %lld' %lld.%02lld\""), degrees < 0 ? NS("-") : NS("+"), wholeDegrees,
                                      minutes, seconds, hundredths % 100);
}

Ref<NSString> latitudeLongitudeString(CLLocation* self) {
    if (!self)
        return nullptr;
    const CLLocationCoordinate2D coordinate = self->coordinate();
    return NSString::stringWithFormat(NS("%@, %@"), coordinateString(self, coordinate.latitude),
                                      coordinateString(self, coordinate.longitude));
}
