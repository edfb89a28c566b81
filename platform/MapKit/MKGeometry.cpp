/*
 * Converts between coordinates in degrees and points on a square, repeating map plane, and builds
 * region and rectangle arithmetic on that conversion. Four private helpers treat each axis by
 * itself: latitude goes through a logarithm and is clamped, longitude is linear. The public
 * functions combine them, so limits and non-finite input are dealt with in the helpers. Longitude
 * is wrapped on the way back to degrees, not on the way to x, which lets a rectangle cross the
 * world's edge in one piece.
 */
#include "platform/MapKit/MKGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/CoreLocation/CLGeodesy.h"

namespace {

constexpr double Pi = std::numbers::pi;

double clampedLatitude(double latitude) {
    return std::isfinite(latitude) ? std::clamp(latitude, -MKMaximumLatitude, MKMaximumLatitude) : 0;
}

double yForLatitude(double latitude) {
    const double phi = clampedLatitude(latitude) * Pi / 180;
    // The logarithm is 0 at the equator, giving half the world's width, and reaches Pi at the
    // maximum latitude, giving 0.
    const double y = (1 - std::log(std::tan(Pi / 4 + phi / 2)) / Pi) / 2 * MKMapSizeWorldWidth;
    // At the limit the logarithm's rounding may step a hair past the edge.
    return std::clamp(y, 0.0, MKMapSizeWorldWidth);
}

double latitudeForY(double y) {
    const double clamped = std::isfinite(y) ? std::clamp(y, 0.0, MKMapSizeWorldWidth) : MKMapSizeWorldWidth / 2;
    // Undoes yForLatitude: n runs from Pi at the top edge to -Pi at the bottom, and atan(sinh(n))
    // turns it back into an angle.
    const double n = Pi * (1 - 2 * clamped / MKMapSizeWorldWidth);
    return std::atan(std::sinh(n)) * 180 / Pi;
}

double xForLongitude(double longitude) {
    return std::isfinite(longitude) ? (longitude + 180) / 360 * MKMapSizeWorldWidth : MKMapSizeWorldWidth / 2;
}

double longitudeForX(double x) {
    if (!std::isfinite(x))
        return 0;
    // fmod keeps the sign of x, so a negative remainder needs one more world: -0.25 worlds becomes
    // 0.75, which is longitude 90.
    double wrapped = std::fmod(x, MKMapSizeWorldWidth);
    if (wrapped < 0)
        wrapped += MKMapSizeWorldWidth;
    return wrapped / MKMapSizeWorldWidth * 360 - 180;
}

}  // namespace

MKMapPoint MKMapPointForCoordinate(CLLocationCoordinate2D c) {
    return MKMapPoint{xForLongitude(c.longitude), yForLatitude(c.latitude)};
}

CLLocationCoordinate2D MKCoordinateForMapPoint(MKMapPoint p) {
    return CLLocationCoordinate2DMake(latitudeForY(p.y), longitudeForX(p.x));
}

double MKMapPointsPerMeterAtLatitude(CLLocationDegrees latitude) {
    const double circumference = 2 * Pi * vorn_location::WGS84EquatorialRadius;
    // The plane stretches by 1/cos(latitude): about 6.7 points a metre at the equator, twice that
    // at 60°. Clamping keeps the cosine away from zero.
    return MKMapSizeWorldWidth / (circumference * std::cos(clampedLatitude(latitude) * Pi / 180));
}

CLLocationDistance MKMetersBetweenMapPoints(MKMapPoint a, MKMapPoint b) {
    const CLLocationCoordinate2D from = MKCoordinateForMapPoint(a), to = MKCoordinateForMapPoint(b);
    return vorn_location::ellipsoidalDistance(from.latitude, from.longitude, to.latitude, to.longitude);
}

MKCoordinateRegion MKCoordinateRegionMakeWithDistance(CLLocationCoordinate2D center, CLLocationDistance latitudinalMeters,
                                                      CLLocationDistance longitudinalMeters) {
    // Degrees per metre on the sphere of the equatorial radius, which is what the plane uses.
    const double metresPerDegree = 2 * Pi * vorn_location::WGS84EquatorialRadius / 360;
    // A degree of longitude shrinks with the cosine, so the same metres need more degrees: 1000 m
    // is about 0.009° at the equator and 0.018° at 60°.
    const double cosine = std::max(std::cos(clampedLatitude(center.latitude) * Pi / 180), 1e-9);
    return MKCoordinateRegion{center, {latitudinalMeters / metresPerDegree,
                                       std::min(360.0, longitudinalMeters / (metresPerDegree * cosine))}};
}

bool MKMapRectIntersectsRect(MKMapRect a, MKMapRect b) {
    if (MKMapRectIsNull(a) || MKMapRectIsNull(b))
        return false;
    // Strict comparisons: rectangles that merely share an edge do not intersect.
    return MKMapRectGetMinX(a) < MKMapRectGetMaxX(b) && MKMapRectGetMinX(b) < MKMapRectGetMaxX(a) &&
           MKMapRectGetMinY(a) < MKMapRectGetMaxY(b) && MKMapRectGetMinY(b) < MKMapRectGetMaxY(a);
}

bool MKMapRectContainsPoint(MKMapRect r, MKMapPoint p) {
    return !MKMapRectIsNull(r) && p.x >= MKMapRectGetMinX(r) && p.x < MKMapRectGetMaxX(r) &&
           p.y >= MKMapRectGetMinY(r) && p.y < MKMapRectGetMaxY(r);
}

MKMapRect MKMapRectUnion(MKMapRect a, MKMapRect b) {
    if (MKMapRectIsNull(a))
        return b;
    if (MKMapRectIsNull(b))
        return a;
    const double minX = std::min(a.origin.x, b.origin.x), minY = std::min(a.origin.y, b.origin.y);
    return MKMapRectMake(minX, minY, std::max(MKMapRectGetMaxX(a), MKMapRectGetMaxX(b)) - minX,
                         std::max(MKMapRectGetMaxY(a), MKMapRectGetMaxY(b)) - minY);
}

MKMapRect MKMapRectForCoordinateRegion(MKCoordinateRegion region) {
    const CLLocationCoordinate2D c = region.center;
    const double latitudeDelta = std::isfinite(region.span.latitudeDelta) ? std::fabs(region.span.latitudeDelta) : 0;
    const double longitudeDelta =
        std::isfinite(region.span.longitudeDelta) ? std::min(std::fabs(region.span.longitudeDelta), 360.0) : 0;
    const MKMapPoint center = MKMapPointForCoordinate(c);
    const double top = yForLatitude(clampedLatitude(c.latitude) + latitudeDelta / 2);
    const double bottom = yForLatitude(clampedLatitude(c.latitude) - latitudeDelta / 2);
    // The height comes from the projected edges but is laid evenly about the centre's y.
    // Longitudes need no such care: centre 179.5 with span 3 runs from 178 to 181, so its right
    // edge lies past the world's width.
    const double height = std::min(bottom - top, MKMapSizeWorldWidth);
    const double width = longitudeDelta / 360 * MKMapSizeWorldWidth;
    return MKMapRectMake(center.x - width / 2, center.y - height / 2, width, height);
}

MKCoordinateRegion MKCoordinateRegionForMapRect(MKMapRect rect) {
    const CLLocationCoordinate2D center =
        MKCoordinateForMapPoint(MKMapPointMake(MKMapRectGetMidX(rect), MKMapRectGetMidY(rect)));
    // y grows southwards, so the smaller y has the larger latitude and the difference is positive.
    // A null rectangle gives centre 0, 0 and no span, because the helpers turn infinity into the
    // middle.
    const double latitudeDelta = latitudeForY(MKMapRectGetMinY(rect)) - latitudeForY(MKMapRectGetMaxY(rect));
    const double longitudeDelta = std::min(rect.size.width / MKMapSizeWorldWidth * 360, 360.0);
    return MKCoordinateRegion{center, {latitudeDelta, longitudeDelta}};
}
