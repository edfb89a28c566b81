#pragma once
// A fix: where the device was (a coordinate in degrees on WGS 84 and an altitude in metres),
// how sure the fix is (accuracies in metres; a negative one means that part is unknown) and
// when it was taken, on the process's clock. Fixes are values: they never change once made.
#include "platform/Foundation/NSDate.h"

using CLLocationDegrees = double;
using CLLocationDistance = double;
using CLLocationAccuracy = double;
using CLLocationSpeed = double;
using CLLocationDirection = double;

struct CLLocationCoordinate2D {
    CLLocationDegrees latitude = 0;
    CLLocationDegrees longitude = 0;
};

inline constexpr CLLocationCoordinate2D CLLocationCoordinate2DMake(CLLocationDegrees latitude,
                                                                   CLLocationDegrees longitude) {
    return CLLocationCoordinate2D{latitude, longitude};
}
inline constexpr CLLocationCoordinate2D kCLLocationCoordinate2DInvalid{-180, -180};

// A latitude within ±90 and a longitude within ±180, both finite.
bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D coordinate);

inline constexpr CLLocationAccuracy kCLLocationAccuracyBestForNavigation = -2;
inline constexpr CLLocationAccuracy kCLLocationAccuracyBest = -1;
inline constexpr CLLocationAccuracy kCLLocationAccuracyNearestTenMeters = 10;
inline constexpr CLLocationAccuracy kCLLocationAccuracyHundredMeters = 100;
inline constexpr CLLocationAccuracy kCLLocationAccuracyKilometer = 1000;
inline constexpr CLLocationAccuracy kCLLocationAccuracyThreeKilometers = 3000;
inline constexpr CLLocationDistance kCLDistanceFilterNone = -1;

class CLLocation : public NSObject {
    VORN_DECLARE_CLASS(CLLocation)
public:
    // Taken now, at sea level, with no accuracy known for the altitude.
    CLLocation(CLLocationDegrees latitude, CLLocationDegrees longitude);
    CLLocation(CLLocationCoordinate2D coordinate, CLLocationDistance altitude, CLLocationAccuracy horizontalAccuracy,
               CLLocationAccuracy verticalAccuracy, NSDate* timestamp);
    CLLocation(CLLocationCoordinate2D coordinate, CLLocationDistance altitude, CLLocationAccuracy horizontalAccuracy,
               CLLocationAccuracy verticalAccuracy, NSTimeInterval timestamp);

    CLLocationCoordinate2D coordinate() const { return _coordinate; }
    CLLocationDistance altitude() const { return _altitude; }
    CLLocationAccuracy horizontalAccuracy() const { return _horizontalAccuracy; }
    CLLocationAccuracy verticalAccuracy() const { return _verticalAccuracy; }
    Ref<NSDate> timestamp() const { return NSDate::dateWithTimeIntervalSinceReferenceDate(_timestamp); }
    NSTimeInterval timestampInterval() const { return _timestamp; }

    // Metres along the ellipsoid between the two coordinates; altitudes do not count.
    CLLocationDistance distanceFromLocation(const CLLocation* other) const;

    Ref<NSString> description() override;

private:
    CLLocationCoordinate2D _coordinate;
    CLLocationDistance _altitude;
    CLLocationAccuracy _horizontalAccuracy;
    CLLocationAccuracy _verticalAccuracy;
    NSTimeInterval _timestamp;
};
