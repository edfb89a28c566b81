// The geodesic routines of python3-geographiclib, an implementation of their own, measure the
// distances: from each fix of a recorded walk to each watched region's centre, and between
// points far apart. They must agree with ours to the millimetre, and a walk played through the
// location service must cross the regions at the very fixes where the oracle's distances cross
// the borders (entering at the radius, leaving beyond it plus the region's accuracy).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/CoreLocation/CLLocationManager.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

struct WatchedRegion {
    const char* identifier;
    double latitude, longitude, radius, accuracy;
};
constexpr WatchedRegion Regions[] = {
    {"louvre", 48.8570, 2.3200, 400, 0},
    {"halles", 48.8600, 2.3450, 250, 50},
    {"bastille", 48.8550, 2.3700, 600, 0},
};

std::string trackPath() { return std::string(VORNIX_SOURCE_DIR) + "/platform/CoreLocation/TestSupport/paris-walk.track"; }

// Reads the track on its own terms, then prints for each fix "distance INDEX REGION METRES" and
// for each border crossed "INDEX enter|exit REGION".
constexpr const char* Oracle = R"(
import sys
from geographiclib.geodesic import Geodesic
regions = [(r.split(':')[0],) + tuple(float(x) for x in r.split(':')[1:]) for r in sys.argv[2:]]
fixes = []
for line in open(sys.argv[1]):
    line = line.strip()
    if not line or line.startswith('#'):
        continue
    try:
        fields = [float(f) for f in line.split(',')]
    except ValueError:
        continue
    if len(fields) in (4, 6):
        fixes.append(fields)
side = {}
for index, fix in enumerate(fixes):
    for name, lat, lon, radius, margin in regions:
        d = Geodesic.WGS84.Inverse(lat, lon, fix[1], fix[2])['s12']
        print('distance %d %s %.6f' % (index, name, d))
        if name not in side:
            side[name] = d <= radius
        elif not side[name] and d <= radius:
            side[name] = True
            print('%d enter %s' % (index, name))
        elif side[name] and d > radius + margin:
            side[name] = False
            print('%d exit %s' % (index, name))
)";

// Points far apart: across the date line, pole to pole, along the equator, over the world.
constexpr const char* FarOracle = R"(
import sys
from geographiclib.geodesic import Geodesic
for pair in sys.argv[1:]:
    a, b, c, d = (float(x) for x in pair.split(':'))
    print('%.6f' % Geodesic.WGS84.Inverse(a, b, c, d)['s12'])
)";

std::string python(vorn_test::TemporaryFolder& folder, const char* program, const std::string& arguments) {
    std::ofstream(folder.path("oracle.py")) << program;
    return vorn_test::commandOutput("/usr/bin/python3 " + folder.path("oracle.py") + " " + arguments);
}

TEST(CLRegionTrack_Integration, CrossingsAndDistancesAlongAWalkAgreeWithGeographicLib) {
    vorn_test::TemporaryFolder folder("region-track");
    std::string arguments = trackPath();
    for (const WatchedRegion& r : Regions) {
        std::ostringstream region;
        region.precision(17);
        region << ' ' << r.identifier << ':' << r.latitude << ':' << r.longitude << ':' << r.radius << ':' << r.accuracy;
        arguments += region.str();
    }
    std::istringstream oracle(python(folder, Oracle, arguments));
    vorn_test::LocationTrace expected;
    std::map<std::pair<size_t, std::string>, double> distances;
    for (std::string line; std::getline(oracle, line);) {
        std::istringstream words(line);
        std::string first, name;
        words >> first;
        if (first == "distance") {
            size_t index;
            double metres;
            words >> index >> name >> metres;
            distances[{index, name}] = metres;
        } else {
            expected.push_back(line);
        }
    }

    Ref<NSError> error;
    std::optional<CLLocationTrack> track =
        CLLocationTrack::trackWithContentsOfFile_error(NSString::stringWithUTF8String(trackPath()).get(), &error);
    ASSERT_TRUE(track);
    ASSERT_EQ(distances.size(), track->fixes().size() * std::size(Regions)) << "both read the same fixes";

    VirtualClock clock(0);
    vorn_test::FreshLocationService fresh;
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    vorn_test::TracingLocationDelegate delegate;
    Ref<CLLocationManager> manager = make<CLLocationManager>();
    manager->setDelegate(&delegate);
    for (const WatchedRegion& r : Regions)
        manager->startMonitoringForRegion_desiredAccuracy(
            CLRegion::circularRegionWithCenter_radius_identifier(CLLocationCoordinate2DMake(r.latitude, r.longitude),
                                                                 r.radius, NSString::stringWithUTF8String(r.identifier).get())
                .get(),
            r.accuracy);
    delegate.take();

    vorn_test::LocationTrace crossings;
    for (size_t index = 0; index < track->fixes().size(); ++index) {
        Ref<CLLocation> fix = track->fixes()[index].locationStartingAt(0);
        for (const WatchedRegion& r : Regions) {
            auto center = make<CLLocation>(r.latitude, r.longitude);
            EXPECT_NEAR(fix->distanceFromLocation(center.get()), (distances[{index, r.identifier}]), 1e-3)
                << "fix " << index << " to " << r.identifier;
        }
        fresh.service().deliverLocation(fix.get());
        for (const std::string& line : delegate.take())
            crossings.push_back(std::to_string(index) + " " + line);
    }
    EXPECT_GE(expected.size(), 4u) << "the walk crosses borders both ways";
    EXPECT_EQ(crossings, expected);
}

TEST(CLRegionTrack_Integration, DistancesBetweenFarPointsAgreeWithGeographicLib) {
    const double pairs[][4] = {
        {48.8566, 2.3522, -33.8688, 151.2093},  // across the world
        {10, 179.5, 10.5, -179.5},              // over the date line
        {89.9, 0, -89.9, 0},                    // pole to pole
        {0, 0, 0, 90},                          // along the equator
        {0, 0, 0.5, 179},                       // nearly opposite, where the series works hardest
        {-45, -60, -45.0001, -60.0001},         // a few metres
    };
    vorn_test::TemporaryFolder folder("far-distances");
    std::string arguments;
    for (const auto& p : pairs) {
        std::ostringstream pair;
        pair.precision(17);
        pair << ' ' << p[0] << ':' << p[1] << ':' << p[2] << ':' << p[3];
        arguments += pair.str();
    }
    std::istringstream oracle(python(folder, FarOracle, arguments));
    for (const auto& p : pairs) {
        double expected = 0;
        ASSERT_TRUE(oracle >> expected);
        auto from = make<CLLocation>(p[0], p[1]);
        auto to = make<CLLocation>(p[2], p[3]);
        EXPECT_NEAR(from->distanceFromLocation(to.get()), expected, 1e-3) << p[0] << "," << p[1] << " to " << p[2] << "," << p[3];
    }
}

}  // namespace
