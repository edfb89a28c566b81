/*
 * Finds the distance by iterating on an auxiliary sphere: latitudes become reduced latitudes, the
 * longitude difference is refined until it settles, and a series in the ellipsoid's flattening
 * then turns the spherical arc into metres. Nothing is kept between calls.
 */
#include "platform/CoreLocation/CLGeodesy.h"

#include <cmath>
#include <numbers>

namespace vorn_location {

double ellipsoidalDistance(double latitude1, double longitude1, double latitude2, double longitude2) {
    constexpr double a = WGS84EquatorialRadius;
    constexpr double f = WGS84Flattening;
    constexpr double b = a * (1 - f);
    constexpr double radians = std::numbers::pi / 180;
    if (!std::isfinite(latitude1) || !std::isfinite(longitude1) || !std::isfinite(latitude2) || !std::isfinite(longitude2))
        return NAN;
    if (latitude1 == latitude2 && longitude1 == longitude2)
        return 0;

    // Folded into -180 to 180 so the path takes the short way over the date line: from 179 to -179
    // the raw difference is -358, which becomes 2 degrees.
    const double L = std::remainder(longitude2 - longitude1, 360.0) * radians;
    const double U1 = std::atan((1 - f) * std::tan(latitude1 * radians));
    const double U2 = std::atan((1 - f) * std::tan(latitude2 * radians));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    double lambda = L;
    double sinSigma = 0, cosSigma = 1, sigma = 0, cos2Alpha = 1, cos2SigmaM = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double t1 = cosU2 * sinLambda;
        const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        // sinSigma divides below, so zero has to leave here. Longitudes 180 and -180 on one
        // latitude pass the equality check above and end up here.
        if (sinSigma == 0)
            return 0;  // the same point
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = 1 - sinAlpha * sinAlpha;
        // On the equator cos²α is 0 and the term has no meaning; it drops out.
        cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
        const double C = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
        const double previous = lambda;
        lambda = L + (1 - C) * f * sinAlpha *
                         (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        // In radians; on the equatorial radius 1e-12 is about six micrometres, far below what the
        // result promises.
        if (std::fabs(lambda - previous) < 1e-12)
            break;
    }
    const double u2 = cos2Alpha * (a * a - b * b) / (b * b);
    const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
    const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
    const double deltaSigma =
        B * sinSigma *
        (cos2SigmaM + B / 4 *
                          (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                           B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
    // sigma is an angle on the sphere; the polar radius b and the series A and deltaSigma make it
    // a length.
    return b * A * (sigma - deltaSigma);
}

}  // namespace vorn_location
