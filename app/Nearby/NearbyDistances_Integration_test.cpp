// The near contexts' distances, the 100 m rule of their order and the business search's nearest
// place, checked against GeographicLib's geodesics over a fixture of contexts and businesses.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/Nearby/NearbyContextsManager.h"
#include "app/TestSupport/NearbyFixture.h"
#include "foundation/TestSupport/PythonOracle.h"

namespace {

// Per line "lat1 lon1 lat2 lon2": the geodesic distance in metres.
constexpr const char* GeodesicOracle = R"(
import sys
from geographiclib.geodesic import Geodesic
for line in sys.stdin:
    lat1, lon1, lat2, lon2 = map(float, line.split())
    print('%.6f' % Geodesic.WGS84.Inverse(lat1, lon1, lat2, lon2)['s12'])
)";

// Holds the latest report; found stays null until one arrives, which the test checks before using
// it.
class DistanceRecordingDelegate : public NearbyContextsManagerDelegate {
public:
    void nearbyContextsManager_didFindNearbyContexts(NearbyContextsManager*, NSArray* nearContexts) override {
        found = nearContexts;
    }
    Ref<NSArray> found;
};

class NearbyDistances_Integration : public vorn_test::NearbyStoreTest {};

TEST_F(NearbyDistances_Integration, DistancesAndTheHundredMetreRuleAgreeWithGeographicLib) {
    // Listed out of distance order, with ranks 0 to 4 in this order, so that rank alone cannot
    // give the expected result.
    const struct {
        const char* name;
        double latitude, longitude;
    } places[] = {
        {"Across the river", 48.8512, 2.3499}, {"Next door", 48.8503, 2.3506}, {"Far east", 48.86, 2.45},
        {"South", 48.80, 2.35},               {"Nearly here", 48.8501, 2.3501},
    };
    int rank = 0;
    for (const auto& place : places) {
        TQMContext* made = contextObject(place.name, {{TQMRankKey, NSNumber::numberWithInt(rank++)}});
        setLocation(made, make<CLLocation>(place.latitude, place.longitude).get());
    }
    // Has no coordinate of its own: its distance depends on the business that the search picks.
    TQMContext* bread = contextObject("Bread", {{TQMRankKey, NSNumber::numberWithInt(rank++)}});
    setLocationSearch(bread, NS("bakery"));
    // The new contexts are processed before findContexts reads the assignable ones.
    context->processPendingChanges();

    DistanceRecordingDelegate recorder;
    Ref<NearbyContextsManager> manager = make<NearbyContextsManager>();
    manager->setDelegate(&recorder);
    Ref<CLLocation> reference = at(0);
    manager->setRelativeToLocation(reference.get());
    ASSERT_TRUE(manager->findContexts());
    // Lets the bakery search answer first; the 1.1 s after it run past the report delay of 1 s.
    pass();
    pass(1.1);
    ASSERT_TRUE(recorder.found);
    // The five fixed places and "Bread". A count of five would mean that the search gave no
    // distance.
    ASSERT_EQ(recorder.found->count(), 6u);

    std::vector<std::string> lines;
    // Bare pointers, kept alive by the array in recorder.found. The same index is used for lines,
    // measured and oracle.
    std::vector<NearContext*> measured;
    char line[128];
    for (const id& object : *recorder.found) {
        auto* nearContext = cast<NearContext>(object.get());
        // For "Bread" this is the place found by the search, so the oracle measures to the same
        // point as the near context.
        const CLLocationCoordinate2D to = nearContext->contextLocation()->coordinate();
        // Nine decimals of a degree are about 0.1 mm on the ground, well below the 1 mm allowed in
        // the comparison.
        std::snprintf(line, sizeof line, "%.9f %.9f %.9f %.9f", reference->coordinate().latitude,
                      reference->coordinate().longitude, to.latitude, to.longitude);
        lines.push_back(line);
        measured.push_back(nearContext);
    }
    // Starts as a failure, so a run that never sets it does not pass the check.
    int status = -1;
    const std::vector<std::string> answers = vorn_test::runPython(GeodesicOracle, lines, &status);
    ASSERT_EQ(status, 0) << "python3 with geographiclib must run";
    ASSERT_EQ(answers.size(), measured.size());
    std::vector<double> oracle;
    for (size_t index = 0; index < measured.size(); ++index) {
        oracle.push_back(std::stod(answers[index]));
        EXPECT_NEAR(measured[index]->distance(), oracle[index], 0.001) << text(measured[index]->title().get());
    }
    // The 100 m rule by the oracle's distances: within it the outline order decides.
    for (size_t a = 0; a < measured.size(); ++a)
        for (size_t b = 0; b < measured.size(); ++b) {
            // Both (a, b) and (b, a) are visited, so the comparison must also reverse when its
            // sides are swapped.
            if (a == b)
                continue;
            const NSComparisonResult order = measured[a]->compareByDistance(measured[b]);
            // Nearness is judged by the oracle's distances, not the measured ones. Distances of 40
            // and 160 m differ by 120 and must compare as ascending; 40 and 110 m differ by 70,
            // and that pair is not checked here.
            const bool near = std::fabs(oracle[a] - oracle[b]) < NearContext::SameDistanceTolerance;
            if (!near)
                EXPECT_EQ(order, oracle[a] < oracle[b] ? NSOrderedAscending : NSOrderedDescending)
                    << text(measured[a]->title().get()) << " against " << text(measured[b]->title().get());
        }
    // "Far east" has rank 2 of 0 to 5, so it comes last only if distance outweighs rank.
    Ref<NSArray> sorted = NearContextsSortedByDistance(recorder.found.get());
    EXPECT_EQ(text(cast<NearContext>(sorted->lastObject())->title().get()), "Far east");
}

}  // namespace
