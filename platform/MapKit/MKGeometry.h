#pragma once
// The flat map: the world on the Web-Mercator plane as a square of MKMapSizeWorld points, x
// growing eastwards from the 180th meridian and y southwards from the projection's northern
// limit. Latitudes beyond ±MKMaximumLatitude are clamped to it, so every point is finite; a
// coordinate that is no coordinate at all (not finite) maps to the square's centre.
//
// Regions are a centre and a span in degrees. A region that crosses the 180th meridian stays
// whole: its map rectangle runs on past the world's east edge (x above the world's width), as
// the plane repeats eastwards, and points on it convert back to longitudes within ±180.
#include <cmath>

#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/CoreLocation/CLLocation.h"

struct MKMapPoint {
    double x = 0;
    double y = 0;
};
struct MKMapSize {
    double width = 0;
    double height = 0;
};
struct MKMapRect {
    MKMapPoint origin;
    MKMapSize size;
};
struct MKCoordinateSpan {
    CLLocationDegrees latitudeDelta = 0;
    CLLocationDegrees longitudeDelta = 0;
};
struct MKCoordinateRegion {
    CLLocationCoordinate2D center;
    MKCoordinateSpan span;
};

inline constexpr double MKMapSizeWorldWidth = 268435456.0;  // 2^28
inline constexpr MKMapSize MKMapSizeWorld{MKMapSizeWorldWidth, MKMapSizeWorldWidth};
inline constexpr MKMapRect MKMapRectWorld{{0, 0}, MKMapSizeWorld};
inline constexpr MKMapRect MKMapRectNull{{INFINITY, INFINITY}, {0, 0}};
inline constexpr CLLocationDegrees MKMaximumLatitude = 85.05112877980659;

inline constexpr MKMapPoint MKMapPointMake(double x, double y) { return MKMapPoint{x, y}; }
inline constexpr MKMapSize MKMapSizeMake(double width, double height) { return MKMapSize{width, height}; }
inline constexpr MKMapRect MKMapRectMake(double x, double y, double width, double height) {
    return MKMapRect{{x, y}, {width, height}};
}
inline constexpr MKCoordinateSpan MKCoordinateSpanMake(CLLocationDegrees latitudeDelta, CLLocationDegrees longitudeDelta) {
    return MKCoordinateSpan{latitudeDelta, longitudeDelta};
}
inline constexpr MKCoordinateRegion MKCoordinateRegionMake(CLLocationCoordinate2D center, MKCoordinateSpan span) {
    return MKCoordinateRegion{center, span};
}
// A region of the given extent in metres, north to south and west to east, around the centre.
MKCoordinateRegion MKCoordinateRegionMakeWithDistance(CLLocationCoordinate2D center, CLLocationDistance latitudinalMeters,
                                                      CLLocationDistance longitudinalMeters);

MKMapPoint MKMapPointForCoordinate(CLLocationCoordinate2D coordinate);
// Longitudes wrap into ±180 (x outside the world counts from the repeated plane).
CLLocationCoordinate2D MKCoordinateForMapPoint(MKMapPoint point);
double MKMapPointsPerMeterAtLatitude(CLLocationDegrees latitude);
CLLocationDistance MKMetersBetweenMapPoints(MKMapPoint a, MKMapPoint b);

inline double MKMapRectGetMinX(MKMapRect r) { return r.origin.x; }
inline double MKMapRectGetMinY(MKMapRect r) { return r.origin.y; }
inline double MKMapRectGetMaxX(MKMapRect r) { return r.origin.x + r.size.width; }
inline double MKMapRectGetMaxY(MKMapRect r) { return r.origin.y + r.size.height; }
inline double MKMapRectGetMidX(MKMapRect r) { return r.origin.x + r.size.width / 2; }
inline double MKMapRectGetMidY(MKMapRect r) { return r.origin.y + r.size.height / 2; }
inline bool MKMapRectIsNull(MKMapRect r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }
bool MKMapRectIntersectsRect(MKMapRect a, MKMapRect b);
bool MKMapRectContainsPoint(MKMapRect r, MKMapPoint p);
MKMapRect MKMapRectUnion(MKMapRect a, MKMapRect b);

// The region's rectangle on the plane: as tall as its latitudes (clamped to the projection),
// as wide as its longitudes (at most the world), centred on the region's centre.
MKMapRect MKMapRectForCoordinateRegion(MKCoordinateRegion region);
// The region a rectangle shows: the coordinate at its middle, and the latitudes and longitudes
// between its edges.
MKCoordinateRegion MKCoordinateRegionForMapRect(MKMapRect rect);
