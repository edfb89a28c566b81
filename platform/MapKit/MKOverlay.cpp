/*
 * Turns a circle's centre and metre radius into the square of map points that bounds it.
 */
#include "platform/MapKit/MKOverlay.h"

#include <algorithm>

VORN_DEFINE_CLASS(MKCircle, NSObject)

MKMapRect MKCircle::boundingMapRect() const {
    const MKMapPoint center = MKMapPointForCoordinate(_center);
    // A negative radius gives an empty square; a huge one stops at the world's width.
    const double half = std::min(std::max(_radius, 0.0) * MKMapPointsPerMeterAtLatitude(_center.latitude),
                                 MKMapSizeWorldWidth / 2);
    return MKMapRectMake(center.x - half, center.y - half, 2 * half, 2 * half);
}
