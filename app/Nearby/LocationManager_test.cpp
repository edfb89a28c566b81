#include "app/Nearby/LocationManager.h"

#include <gtest/gtest.h>

#include "foundation/Preferences/TQPreference.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

TEST(LocationManager, RegionSizesAccuracyClassesAndMetricUnits) {
    const struct {
        double radius;
        NSInteger size;
    } sizes[] = {{600, 0}, {600.5, 1}, {2500, 1}, {2500.5, 2}, {0, 0}};
    for (const auto& c : sizes)
        EXPECT_EQ(LocationManager::regionSizeFromRegionRadius(c.radius), c.size) << c.radius;
    EXPECT_EQ(LocationManager::regionRadiusFromRegionSize(3), 0);
    EXPECT_EQ(LocationManager::regionRadiusFromRegionSize(-1), 0);
    EXPECT_EQ(LocationManager::regionRadiusFromRegionSize(1), 1000);

    const struct {
        float threshold;
        CLLocationAccuracy accuracy;
    } classes[] = {{3000, kCLLocationAccuracyThreeKilometers}, {1000, kCLLocationAccuracyKilometer},
                   {100, kCLLocationAccuracyHundredMeters},     {99.9f, kCLLocationAccuracyNearestTenMeters},
                   {10, kCLLocationAccuracyNearestTenMeters},   {5, kCLLocationAccuracyBest}};
    for (const auto& c : classes)
        EXPECT_EQ(LocationManager::_desiredAccuracyForThreshold(c.threshold), c.accuracy) << c.threshold;

    EXPECT_TRUE(LocationManager::useMetricDistancesInLocale("de_DE"));
    EXPECT_FALSE(LocationManager::useMetricDistancesInLocale("en_GB"));
    EXPECT_FALSE(LocationManager::useMetricDistancesInLocale("en_US"));
}

// The preference is read on the first question and kept for the life of the process, so each
// reading is watched in a fresh child process that runs this test alone.
TEST(LocationManager, FixedRegionSizesFollowThePreferenceReadOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool fixed : {true, false}) {
        EXPECT_EXIT(
            {
                TQPreference* preference = TQPreference::preferenceForKey(NS("NearbyUseFixedSizeRegions"));
                preference->setBoolValue(fixed);
                const bool answered = LocationManager::usesFixedRegionSizesForRegionMonitoring();
                // 450 metres is a small region, monitored at 200 metres when sizes are fixed.
                const double monitored = LocationManager::monitoredRegionRadiusFromRegionRadius(450);
                preference->setBoolValue(!fixed);
                const bool kept = LocationManager::usesFixedRegionSizesForRegionMonitoring() == answered;
                std::exit(answered == fixed && monitored == (fixed ? 200 : 450) && kept ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << fixed;
    }
}

class RecordingClient : public LocationManagerClient {
public:
    void locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(LocationManager*, CLLocation* location,
                                                                          bool meets) override {
        heard.push_back(std::to_string(int(location->horizontalAccuracy())) + (meets ? " meets" : " rough"));
    }
    void locationManager_didFailWithError(LocationManager*, NSError* error) override {
        heard.push_back("fail " + std::to_string(error->code()));
    }
    std::vector<std::string> heard;
};

TEST(LocationManager, ClientsHearFixesUntilOneMeetsTheThresholdAndCachedFixesComeFirst) {
    VirtualClock clock{1000};
    TQPreference* threshold = TQPreference::preferenceForKey(NS("NearbyAccuracyThreshold"));
    // The wrapped manager takes its accuracy class (a kilometre) when the manager is made; the
    // threshold each fix is held to is read anew, so a fix of 500 m reaches the clients as rough.
    threshold->setObjectValue(NSNumber::numberWithDouble(1000));
    vorn_test::FreshLocationService fresh;
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    Ref<LocationManager> manager = make<LocationManager>();
    threshold->setObjectValue(NSNumber::numberWithDouble(100));
    RecordingClient first, second;
    // Each fix a kilometre north of the one before, beyond the manager's distance filter.
    double latitude = 48.85;
    auto fix = [&](CLLocationAccuracy accuracy) {
        clock.advance(10);
        latitude += 0.01;
        fresh.service().deliverLocation(
            make<CLLocation>(CLLocationCoordinate2DMake(latitude, 2.35), 0, accuracy, -1, clock.now()));
        vorn_test::runPendingLocationEvents();
    };

    manager->startFindLocationRequestForClient_options(&first, 0);
    EXPECT_TRUE(manager->isUpdatingLocation());
    fix(500);
    // A second start for the same client offers no cached fix; a new client hears the cached
    // rough fix at once and waits with the first, since updates are running.
    manager->startFindLocationRequestForClient(&first);
    manager->startFindLocationRequestForClient(&second);
    EXPECT_TRUE(manager->hasFindLocationRequestForClient(&second));
    fix(50);
    EXPECT_EQ(first.heard, (std::vector<std::string>{"500 rough", "50 meets"}));
    EXPECT_EQ(second.heard, (std::vector<std::string>{"500 rough", "50 meets"}));
    EXPECT_FALSE(manager->isUpdatingLocation());
    EXPECT_FALSE(manager->hasFindLocationRequestForClient(&first));
    EXPECT_FALSE(manager->hasFindLocationRequestForClient(&second));

    // A cached fix that meets the threshold answers at once and starts nothing; cancelling a
    // client without a request changes nothing.
    first.heard.clear();
    manager->startFindLocationRequestForClient(&first);
    EXPECT_EQ(first.heard, std::vector<std::string>{"50 meets"});
    EXPECT_FALSE(manager->isUpdatingLocation());
    manager->cancelFindLocationRequestForClient(&second);
    EXPECT_FALSE(manager->isUpdatingLocation());
    threshold->restoreDefaultValue();
}

}  // namespace
