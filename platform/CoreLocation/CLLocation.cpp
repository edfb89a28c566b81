/*
 * Builds fixes and measures between them. Two constructors delegate to the one taking a time
 * interval, which alone fills the fields. The time is kept as a number, and an NSDate is made from
 * it when one is asked for.
 */
#include "platform/CoreLocation/CLLocation.h"

#include <cmath>

#include "platform/CoreLocation/CLGeodesy.h"

VORN_DEFINE_CLASS(CLLocation, NSObject)

bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D c) {
    // The bounds themselves are valid. kCLLocationCoordinate2DInvalid fails by its latitude of
    // -180; its longitude alone would pass.
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::fabs(c.latitude) <= 90 &&
           std::fabs(c.longitude) <= 180;
}

CLLocation::CLLocation(CLLocationDegrees latitude, CLLocationDegrees longitude)
    : CLLocation(CLLocationCoordinate2DMake(latitude, longitude), 0, 0, -1, Clock::now()) {}

// A null timestamp means now.
CLLocation::CLLocation(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                       CLLocationAccuracy horizontalAccuracy, CLLocationAccuracy verticalAccuracy, NSDate* timestamp)
    : CLLocation(coordinate, altitude, horizontalAccuracy, verticalAccuracy,
                 timestamp ? timestamp->timeIntervalSinceReferenceDate() : Clock::now()) {}

CLLocation::CLLocation(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                       CLLocationAccuracy horizontalAccuracy, CLLocationAccuracy verticalAccuracy,
                       NSTimeInterval timestamp)
    : _coordinate(coordinate),
      _altitude(altitude),
      _horizontalAccuracy(horizontalAccuracy),
      _verticalAccuracy(verticalAccuracy),
      _timestamp(timestamp) {}

// The other location must not be null, since its fields are read directly. A coordinate that is
// not finite gives NaN.
CLLocationDistance CLLocation::distanceFromLocation(const CLLocation* other) const {
    return vorn_location::ellipsoidalDistance(_coordinate.latitude, _coordinate.longitude, other->_coordinate.latitude,
                                              other->_coordinate.longitude);
}

// The plus flag prints the sign of both coordinates, so north and east show as + and south and
// west as -.
Ref<NSString> CLLocation::description() {
    return NSString::stringWithFormat(NS("<%+.8f,%+.8f> +/- %.2fm (alt %.2f +/- %.2fm) @ %@"), _coordinate.latitude,
                                      _coordinate.longitude, _horizontalAccuracy, _altitude, _verticalAccuracy,
                                      timestamp().get());
}
