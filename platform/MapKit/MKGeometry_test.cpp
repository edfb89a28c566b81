/*
 * Checks the map plane by round trips: coordinates and regions are projected, converted back and
 * compared with the start. The cases sit where the arithmetic is delicate: the poles, non-finite
 * numbers, the 180th meridian and the full width of the world. A last test compares the plane's
 * scale with distances measured on the ellipsoid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/MapKit/MKGeometry.h"

namespace {

TEST(MKGeometry, LatitudesAreClampedToTheProjectionAndNoPointIsEverInfinite) {
    const struct {
        double latitude, longitude;
        double expectedLatitude;
    } cases[] = {
        {90, 0, MKMaximumLatitude},  {-90, 10, -MKMaximumLatitude}, {89, 0, MKMaximumLatitude},
        {85, 0, 85},                 {0, 180, 0},                   {NAN, 0, 0},
        {0, INFINITY, 0},            {1e300, -1e300, MKMaximumLatitude},
    };
    // A longitude of -1e300 yields a huge but finite x, so x has no range check here, while y must
    // stay within the world.
    for (const auto& c : cases) {
        const MKMapPoint p = MKMapPointForCoordinate(CLLocationCoordinate2DMake(c.latitude, c.longitude));
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.latitude << "," << c.longitude;
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, MKMapSizeWorldWidth);
        EXPECT_NEAR(MKCoordinateForMapPoint(p).latitude, c.expectedLatitude, 1e-9) << c.latitude;
    }
    EXPECT_NEAR(MKMapPointForCoordinate(CLLocationCoordinate2DMake(MKMaximumLatitude, -180)).y, 0, 1e-6);
    EXPECT_NEAR(MKMapPointForCoordinate(CLLocationCoordinate2DMake(0, 0)).y, MKMapSizeWorldWidth / 2, 1e-6);
}

TEST(MKGeometry, ARegionOverTheDateLineStaysWholeAndReadsBackTheSame) {
    // The first region runs past the east edge. The second reaches 180.1° west, so its rectangle
    // starts at a negative x.
    const MKCoordinateRegion regions[] = {
        {{-16.8, 179.5}, {2, 3}},
        {{60, -179.9}, {1, 0.4}},
        {{0, 0}, {170, 360}},
        {{48.85, 2.35}, {0.05, 0.08}},
    };
    for (const MKCoordinateRegion& region : regions) {
        const MKMapRect rect = MKMapRectForCoordinateRegion(region);
        // Longitude is linear on the plane, so 3° is exactly 3/360 of the world's width.
        EXPECT_NEAR(rect.size.width, region.span.longitudeDelta / 360 * MKMapSizeWorldWidth, 1e-6);
        const MKCoordinateRegion back = MKCoordinateRegionForMapRect(rect);
        EXPECT_NEAR(back.center.latitude, region.center.latitude, 1e-9);
        EXPECT_NEAR(back.center.longitude, region.center.longitude, 1e-9);
        EXPECT_NEAR(back.span.longitudeDelta, region.span.longitudeDelta, 1e-9);
        // Centred on the centre's map point, the latitudes spread unevenly about it.
        EXPECT_GT(back.span.latitudeDelta, 0);
    }
    // East of the world's edge the plane repeats: longitudes wrap.
    EXPECT_NEAR(MKCoordinateForMapPoint(MKMapPointMake(MKMapSizeWorldWidth * 1.25, MKMapSizeWorldWidth / 2)).longitude, -90,
                1e-9);
    EXPECT_NEAR(MKCoordinateForMapPoint(MKMapPointMake(-MKMapSizeWorldWidth * 0.25, MKMapSizeWorldWidth / 2)).longitude, 90,
                1e-9);
}

TEST(MKGeometry, DistancesAndRegionsInMetres) {
    const MKCoordinateRegion region =
        MKCoordinateRegionMakeWithDistance(CLLocationCoordinate2DMake(60, 10), 2000, 1000);
    // On the plane's sphere a degree of latitude is 111.3 km, and a degree of longitude at 60° half that.
    EXPECT_NEAR(region.span.latitudeDelta, 2000 / 111319.49, 1e-6);
    // The cosine of 60° is one half, hence the factor 2.
    EXPECT_NEAR(region.span.longitudeDelta, 2 * 1000 / 111319.49, 1e-6);
    const MKMapPoint a = MKMapPointForCoordinate(CLLocationCoordinate2DMake(48.85, 2.35));
    const MKMapPoint b = MKMapPointForCoordinate(CLLocationCoordinate2DMake(48.86, 2.35));
    EXPECT_NEAR(MKMetersBetweenMapPoints(a, b), 1111.6, 1);
    // The second point lies north of the first, so its y is smaller and the negative divisor makes
    // the ratio positive. The tolerance leaves room for the ellipsoid's metres differing slightly
    // from the sphere's.
    EXPECT_NEAR((b.y - a.y) / -1111.6, MKMapPointsPerMeterAtLatitude(48.855), 0.1);
}

}  // namespace
