// pyproj (PROJ's EPSG:4326 to EPSG:3857 transformation) places coordinates on the Web-Mercator
// plane; scaled to the map's square they must be our map points, and the points a map view gives
// for coordinates, for a table of regions and view sizes, must be where the oracle's projected
// region, fitted to the view by the rule the map states, puts them. The oracle also takes the
// view points back to coordinates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/MapKit/MKMapView.h"

namespace {

// Arguments: view width, height, centre latitude, longitude, span latitude, longitude, then
// the test coordinates as lat:lon. Prints the map points of the coordinates, then their view
// points, then the coordinates of those view points.
constexpr const char* Oracle = R"(
import sys, math
from pyproj import Transformer
forward = Transformer.from_crs('EPSG:4326', 'EPSG:3857', always_xy=True)
back = Transformer.from_crs('EPSG:3857', 'EPSG:4326', always_xy=True)
W = 2.0 ** 28
half = math.pi * 6378137.0
LIMIT = 85.05112877980659
def plane(lat, lon):
    x, y = forward.transform(lon, max(-LIMIT, min(LIMIT, lat)))
    return (x + half) / (2 * half) * W, (half - y) / (2 * half) * W
def coordinate(px, py):
    lon, lat = back.transform(px / W * 2 * half - half, half - py / W * 2 * half)
    return lat, (lon + 180) % 360 - 180
vw, vh, clat, clon, dlat, dlon = (float(a) for a in sys.argv[1:7])
cx, cy = plane(clat, clon)
top = plane(clat + dlat / 2, clon)[1]
bottom = plane(clat - dlat / 2, clon)[1]
w, h = dlon / 360 * W, bottom - top
aspect = vw / vh
if w / h < aspect:
    w = h * aspect
else:
    h = w / aspect
if h > W:
    h = W
    w = h * aspect
x0, y0 = cx - w / 2, min(max(cy - h / 2, 0), W - h)
for pair in sys.argv[7:]:
    lat, lon = (float(v) for v in pair.split(':'))
    px, py = plane(lat, lon)
    # The copy of the repeated plane nearest the view's centre.
    px += W * round((x0 + w / 2 - px) / W)
    vx, vy = (px - x0) * vw / w, (py - y0) * vw / w
    back_lat, back_lon = coordinate(x0 + vx * w / vw, y0 + vy * w / vw)
    print('%.6f %.6f %.9f %.9f %.10f %.10f' % (px % W, py, vx, vy, back_lat, back_lon))
)";

TEST(MKProjection_Integration, MapPointsAndViewPointsAgreeWithPyproj) {
    const struct {
        CGSize view;
        MKCoordinateRegion region;
    } cases[] = {
        {{768, 1004}, {{48.857, 2.34}, {0.02, 0.03}}},
        {{1024, 704}, {{48.857, 2.34}, {0.2, 0.01}}},
        {{320, 480}, {{-16.8, 179.9}, {1, 2}}},
        {{703, 704}, {{70, -150}, {20, 60}}},
        {{768, 300}, {{0, 0}, {120, 300}}},
    };
    const CLLocationCoordinate2D coordinates[] = {
        {48.8606, 2.3376}, {48.85, 2.33}, {-16.7, -179.95}, {-17.1, 179.5}, {75, -160}, {0, 0}, {40, 100}, {89, 10},
    };
    vorn_test::TemporaryFolder folder("projection");
    std::ofstream(folder.path("oracle.py")) << Oracle;
    for (const auto& c : cases) {
        std::ostringstream arguments;
        arguments.precision(17);
        arguments << c.view.width << ' ' << c.view.height << ' ' << c.region.center.latitude << ' '
                  << c.region.center.longitude << ' ' << c.region.span.latitudeDelta << ' ' << c.region.span.longitudeDelta;
        for (const CLLocationCoordinate2D& coordinate : coordinates)
            arguments << ' ' << coordinate.latitude << ':' << coordinate.longitude;
        std::istringstream oracle(
            vorn_test::commandOutput("/usr/bin/python3 " + folder.path("oracle.py") + " " + arguments.str()));

        auto map = make<MKMapView>(CGRectMake(0, 0, c.view.width, c.view.height));
        map->setRegion(c.region);
        for (const CLLocationCoordinate2D& coordinate : coordinates) {
            double mapX, mapY, viewX, viewY, latitude, longitude;
            ASSERT_TRUE(oracle >> mapX >> mapY >> viewX >> viewY >> latitude >> longitude);
            const MKMapPoint p = MKMapPointForCoordinate(coordinate);
            EXPECT_NEAR(p.x, mapX, 1e-4) << coordinate.latitude << "," << coordinate.longitude;
            EXPECT_NEAR(p.y, mapY, 1e-4) << coordinate.latitude << "," << coordinate.longitude;
            const CGPoint point = map->convertCoordinate_toPointToView(coordinate, map.get());
            EXPECT_NEAR(point.x, viewX, 1e-6) << c.view.width << "x" << c.view.height << " " << coordinate.longitude;
            EXPECT_NEAR(point.y, viewY, 1e-6) << c.view.width << "x" << c.view.height << " " << coordinate.latitude;
            const CLLocationCoordinate2D back = map->convertPoint_toCoordinateFromView(point, map.get());
            EXPECT_NEAR(back.latitude, latitude, 1e-8);
            EXPECT_NEAR(back.longitude, longitude, 1e-8);
        }
    }
}

}  // namespace
