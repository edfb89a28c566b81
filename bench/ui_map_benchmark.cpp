// Location and maps at the rate a screen uses them.
//
// RegionMonitoring: 100,000 fixes of a walk handed to the location service while it watches 20
// regions, their crossings reported to a manager's delegate, beside a loop that measures the
// same fixes against the same regions with the same distance function and keeps the same sides.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/CoreLocation/CLGeodesy.h"
#include "platform/CoreLocation/CLLocationService.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

constexpr int Fixes = 100000;
constexpr int Regions = 20;

struct Circle {
    double latitude, longitude, radius;
};

// Twenty circles of 300 metres to 2 kilometres over a city, and a wavy walk through them.
std::vector<Circle> circles() {
    std::vector<Circle> all;
    for (int i = 0; i < Regions; ++i)
        all.push_back({48.80 + 0.01 * (i % 5), 2.25 + 0.03 * (i / 5), 300.0 + 90 * i});
    return all;
}

std::vector<Ref<CLLocation>> walk() {
    std::vector<Ref<CLLocation>> fixes;
    for (int i = 0; i < Fixes; ++i) {
        const double t = i / double(Fixes);
        fixes.push_back(make<CLLocation>(CLLocationCoordinate2DMake(48.80 + 0.04 * t + 0.01 * std::sin(i / 500.0),
                                                                    2.25 + 0.09 * t),
                                         0, 5, -1, double(i)));
    }
    return fixes;
}

struct CrossingCounter : CLLocationManagerDelegate {
    int crossings = 0;
    void locationManager_didEnterRegion(CLLocationManager*, CLRegion*) override { ++crossings; }
    void locationManager_didExitRegion(CLLocationManager*, CLRegion*) override { ++crossings; }
};

void RegionMonitoring(benchmark::State& state) {
    vorn_test::TemporaryFolder home("map-bench");
    setenv("VORNIX_HOME", home.root().c_str(), 1);
    CLLocationService& service = CLLocationService::shared();
    service.relaunch(true);
    service.setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    CrossingCounter counter;
    Ref<CLLocationManager> manager = make<CLLocationManager>();
    manager->setDelegate(&counter);
    const std::vector<Circle> all = circles();
    for (int i = 0; i < Regions; ++i)
        manager->startMonitoringForRegion(CLRegion::circularRegionWithCenter_radius_identifier(
                                              CLLocationCoordinate2DMake(all[i].latitude, all[i].longitude),
                                              all[i].radius, NSString::stringWithFormat(NS("region %d"), i).get())
                                              .get());
    NSRunLoop::mainRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
    const std::vector<Ref<CLLocation>> fixes = walk();

    int baselineCrossings = 0;
    vorn_bench::comparePaired(
        state,
        [&] {
            return vorn_bench::secondsOf([&] {
                for (const Ref<CLLocation>& fix : fixes)
                    service.deliverLocation(fix.get());
            });
        },
        [&] {
            return vorn_bench::secondsOf([&] {
                std::vector<int> side(Regions, 0);
                for (const Ref<CLLocation>& fix : fixes) {
                    const CLLocationCoordinate2D at = fix->coordinate();
                    for (int r = 0; r < Regions; ++r) {
                        const double d = vorn_location::ellipsoidalDistance(all[r].latitude, all[r].longitude,
                                                                            at.latitude, at.longitude);
                        const int now = d <= all[r].radius ? 1 : 2;
                        baselineCrossings += side[r] != 0 && side[r] != now;
                        side[r] = now;
                    }
                }
                benchmark::DoNotOptimize(baselineCrossings);
            });
        });
    state.counters["crossings"] = counter.crossings / double(state.iterations());
    manager = nullptr;
    for (const Ref<CLRegion>& region : service.monitoredRegionList())
        service.stopMonitoring(region.get());
}

BENCHMARK(RegionMonitoring)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"100,000 fixes against 20 watched regions", "RegionMonitoring", "",
         "the same distances measured in a plain loop", 1.5},
    });
}
