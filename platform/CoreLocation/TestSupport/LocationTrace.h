#pragma once
// For location tests: a delegate that writes what it hears as lines of a trace, the service set
// back to a fresh launch with default settings, and a turn of the main run loop, where the
// system's decisions arrive.
#include <string>
#include <vector>

#include "platform/CoreLocation/CLLocationService.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"

namespace vorn_test {

using LocationTrace = std::vector<std::string>;

// Runs what is queued on the main loop.
inline void runPendingLocationEvents() {
    for (int pass = 0; pass < 4; ++pass)
        NSRunLoop::mainRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
}

class TracingLocationDelegate : public CLLocationManagerDelegate {
public:
    LocationTrace trace;

    // What was heard once the main loop has run what is queued; the trace starts again.
    LocationTrace take() {
        runPendingLocationEvents();
        LocationTrace heard = std::move(trace);
        trace.clear();
        return heard;
    }

    void locationManager_didUpdateLocations(CLLocationManager*, NSArray* locations) override {
        for (const id& item : *locations)
            trace.push_back("fix " + fixName(cast<CLLocation>(item.get())));
    }
    void locationManager_didFailWithError(CLLocationManager*, NSError* error) override {
        trace.push_back("fail " + std::to_string(error->code()));
    }
    void locationManager_didChangeAuthorizationStatus(CLLocationManager*, CLAuthorizationStatus status) override {
        trace.push_back("status " + std::to_string(status));
    }
    void locationManager_didEnterRegion(CLLocationManager*, CLRegion* region) override {
        trace.push_back("enter " + region->identifier()->UTF8String());
    }
    void locationManager_didExitRegion(CLLocationManager*, CLRegion* region) override {
        trace.push_back("exit " + region->identifier()->UTF8String());
    }
    void locationManager_monitoringDidFailForRegion_withError(CLLocationManager*, CLRegion* region,
                                                              NSError* error) override {
        trace.push_back("region fail " + region->identifier()->UTF8String() + " " + std::to_string(error->code()));
    }

    // A fix is named by its time, which tests choose to tell fixes apart.
    static std::string fixName(CLLocation* fix) {
        return std::to_string(static_cast<long long>(fix->timestampInterval()));
    }
};

// A fresh launch with default settings and no watched regions, before and after the test.
class FreshLocationService {
public:
    FreshLocationService() { reset(); }
    ~FreshLocationService() { reset(); }
    FreshLocationService(const FreshLocationService&) = delete;
    FreshLocationService& operator=(const FreshLocationService&) = delete;

    CLLocationService& service() { return CLLocationService::shared(); }

private:
    void reset() {
        CLLocationService& s = CLLocationService::shared();
        for (const Ref<CLRegion>& region : s.monitoredRegionList())
            s.stopMonitoring(region.get());
        s.relaunch(true);
        runPendingLocationEvents();
    }
};

}  // namespace vorn_test
