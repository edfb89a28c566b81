/*
 * Drives a manager through the shared service and compares what its delegate hears, written as
 * short strings: "status 3" is an authorization status, "fail 1" an error code and "fix 1" a fix
 * named by its timestamp. Each test starts from a fresh service and a virtual clock, and hands
 * fixes in through deliverLocation. take runs the pending events and empties the trace, so what a
 * setup step causes has to be taken before the part under test.
 */
#include <gtest/gtest.h>

#include "platform/CoreLocation/CLError.h"
#include "platform/CoreLocation/CLLocationManager.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/VirtualClock.h"

using vorn_test::LocationTrace;
using vorn_test::runPendingLocationEvents;

namespace {

// A fix at the coordinate with the accuracy, named by its time.
Ref<CLLocation> fixAt(double latitude, double longitude, double accuracy, NSTimeInterval time) {
    // The altitude is 0 and its accuracy -1, which means unknown; neither plays a part in the
    // filters.
    return make<CLLocation>(CLLocationCoordinate2DMake(latitude, longitude), 0, accuracy, -1, time);
}

// The manager is declared last and therefore destroyed first, while the delegate it points to
// without holding still exists.
class CLLocationManagerTest : public testing::Test {
protected:
    CLLocationManagerTest() { manager->setDelegate(&delegate); }

    // Changing the status queues a report to the manager; taking it here keeps "status 3" out of
    // the test's own trace.
    void authorize() {
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        take();
    }
    LocationTrace take() { return delegate.take(); }

    VirtualClock clock{1000};
    vorn_test::FreshLocationService fresh;
    vorn_test::TracingLocationDelegate delegate;
    Ref<CLLocationManager> manager = make<CLLocationManager>();
};

// Starting leads either to a question, whose answer is heard as a status, or straight to a
// failure. A fix is delivered in every row, so a missing "fix 1" shows that it was held back.
TEST_F(CLLocationManagerTest, AuthorizationDecidesWhetherFixesComeOrTheStartFails) {
    const struct {
        const char* name;
        CLAuthorizationStatus status;
        bool servicesEnabled;
        // Counts only where the question is put, which needs an undetermined status and services
        // switched on.
        CLAuthorizationStatus answer;
        LocationTrace expected;
    } cases[] = {
        {"asked and allowed", kCLAuthorizationStatusNotDetermined, true, kCLAuthorizationStatusAuthorized,
         {"status 3", "fix 1"}},
        {"asked and refused", kCLAuthorizationStatusNotDetermined, true, kCLAuthorizationStatusDenied,
         {"status 2", "fail 1"}},
        {"refused before", kCLAuthorizationStatusDenied, true, kCLAuthorizationStatusAuthorized, {"fail 1"}},
        {"restricted", kCLAuthorizationStatusRestricted, true, kCLAuthorizationStatusAuthorized, {"fail 1"}},
        {"services off", kCLAuthorizationStatusAuthorized, false, kCLAuthorizationStatusAuthorized, {"fail 1"}},
        {"services off, never asked", kCLAuthorizationStatusNotDetermined, false, kCLAuthorizationStatusAuthorized,
         {"fail 1"}},
    };
    for (const auto& c : cases) {
        // Puts the settings back for each row, while the manager of the fixture stays registered
        // with the same shared service.
        vorn_test::FreshLocationService again;
        CLLocationService& service = again.service();
        service.setAuthorizationStatus(c.status);
        service.setLocationServicesEnabled(c.servicesEnabled);
        service.setPromptAnswer(c.answer);
        // Drops the status reports that the setters above have queued.
        take();
        manager->startUpdatingLocation();
        EXPECT_TRUE(delegate.trace.empty()) << c.name << ": the answer comes on a later turn of the loop";
        runPendingLocationEvents();
        service.deliverLocation(fixAt(48.85, 2.35, 5, 1).get());
        EXPECT_EQ(take(), c.expected) << c.name;
        // The prompt's answer becomes the status only if the question was put. With services off
        // an undetermined status stays undetermined, although the start has failed.
        EXPECT_EQ(CLLocationManager::authorizationStatus(),
                  c.status == kCLAuthorizationStatusNotDetermined && c.servicesEnabled ? c.answer : c.status)
            << c.name;
        // Clears the updating flag, so the next row's setup does not act on a manager that is
        // still running.
        manager->stopUpdatingLocation();
    }
}

// The two failures exclude each other: a refused application hears 1 and not also 0, and one that
// has to be asked hears 0 only after its status.
TEST_F(CLLocationManagerTest, ADeviceWithoutAPositionFailsUpdatesItAllowsWithLocationUnknown) {
    const struct {
        const char* name;
        CLAuthorizationStatus status;
        bool stopAtOnce;
        LocationTrace expected;
    } cases[] = {
        {"allowed", kCLAuthorizationStatusAuthorized, false, {"fail 0"}},
        {"asked and allowed", kCLAuthorizationStatusNotDetermined, false, {"status 3", "fail 0"}},
        {"refused", kCLAuthorizationStatusDenied, false, {"fail 1"}},
        {"stopped before the answer", kCLAuthorizationStatusAuthorized, true, {}},
    };
    for (const auto& c : cases) {
        vorn_test::FreshLocationService again;
        again.service().setAuthorizationStatus(c.status);
        again.service().setPositionAvailable(false);
        take();
        manager->startUpdatingLocation();
        // The failure is already queued at this point; its block finds the updating flag off and
        // stays silent.
        if (c.stopAtOnce)
            manager->stopUpdatingLocation();
        EXPECT_EQ(take(), c.expected) << c.name;
        manager->stopUpdatingLocation();
    }
    // The last row left the position unavailable, so this checks that a fresh service restores it.
    vorn_test::FreshLocationService again;
    EXPECT_TRUE(again.service().positionAvailable()) << "a new launch has its position back";
}

// Both managers start before the loop turns, so they share one question and each hears the answer
// once.
TEST_F(CLLocationManagerTest, OneQuestionForManyManagersAndARevokedPermissionFailsThoseThatLocate) {
    Ref<CLLocationManager> second = make<CLLocationManager>();
    vorn_test::TracingLocationDelegate secondDelegate;
    second->setDelegate(&secondDelegate);
    manager->startUpdatingLocation();
    second->startMonitoringSignificantLocationChanges();
    EXPECT_EQ(take(), (LocationTrace{"status 3"}));
    // Read directly, because the take above ran the loop for both delegates.
    EXPECT_EQ(secondDelegate.trace, (LocationTrace{"status 3"}));
    secondDelegate.trace.clear();

    // Stopped managers still hear a status but do not fail, which is why only the second one gets
    // "fail 1" below.
    manager->stopUpdatingLocation();
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusDenied);
    EXPECT_EQ(take(), (LocationTrace{"status 2"}));
    EXPECT_EQ(secondDelegate.trace, (LocationTrace{"status 2", "fail 1"}));
    EXPECT_EQ(manager->location(), nullptr) << "a refused application knows no fix";
}

TEST_F(CLLocationManagerTest, DesiredAccuracyAndDistanceFilterChooseTheFixesReported) {
    authorize();
    // Chosen to fall between the constants: 50 passes at a hundred metres but not at ten, and 2000
    // passes at three kilometres but not at one.
    const double accuracies[] = {5, 50, 500, 2000, 5000};
    const struct {
        CLLocationAccuracy desired;
        LocationTrace expected;
    } cases[] = {
        {kCLLocationAccuracyBestForNavigation, {"fix 1", "fix 2", "fix 3", "fix 4", "fix 5"}},
        {kCLLocationAccuracyBest, {"fix 1", "fix 2", "fix 3", "fix 4", "fix 5"}},
        {kCLLocationAccuracyNearestTenMeters, {"fix 1"}},
        {kCLLocationAccuracyHundredMeters, {"fix 1", "fix 2"}},
        {kCLLocationAccuracyKilometer, {"fix 1", "fix 2", "fix 3"}},
        {kCLLocationAccuracyThreeKilometers, {"fix 1", "fix 2", "fix 3", "fix 4"}},
    };
    // The fixes share one place, which works because the distance filter is still off and cannot
    // drop them.
    for (const auto& c : cases) {
        manager->setDesiredAccuracy(c.desired);
        manager->startUpdatingLocation();
        NSTimeInterval time = 1;
        for (double accuracy : accuracies)
            fresh.service().deliverLocation(fixAt(48.85, 2.35, accuracy, time++).get());
        EXPECT_EQ(take(), c.expected) << "desired accuracy " << c.desired;
        manager->stopUpdatingLocation();
    }

    // Northwards along a meridian a thousandth of a degree is about 111 metres: with a filter of
    // 200 metres every second step is reported, counted from the last fix reported.
    manager->setDesiredAccuracy(kCLLocationAccuracyBest);
    // Step 1 lies 111 metres from step 0 and is dropped, step 2 lies 222 metres away and is
    // reported, and counting starts again from there.
    manager->setDistanceFilter(200);
    manager->startUpdatingLocation();
    for (int step = 0; step < 6; ++step)
        fresh.service().deliverLocation(fixAt(48.85 + step * 0.001, 2.35, 5, step).get());
    EXPECT_EQ(take(), (LocationTrace{"fix 0", "fix 2", "fix 4"}));
}

// The service itself drops fix 1 for its negative accuracy and fix 2 for its latitude of 91. Fix 4
// is valid and only comes too late for the stopped manager.
TEST_F(CLLocationManagerTest, InvalidFixesAndFixesWhileStoppedAreNotReported) {
    authorize();
    manager->startUpdatingLocation();
    fresh.service().deliverLocation(fixAt(48.85, 2.35, -1, 1).get());
    fresh.service().deliverLocation(fixAt(91, 2.35, 5, 2).get());
    fresh.service().deliverLocation(fixAt(48.85, 2.35, 5, 3).get());
    manager->stopUpdatingLocation();
    fresh.service().deliverLocation(fixAt(48.86, 2.35, 5, 4).get());
    EXPECT_EQ(take(), (LocationTrace{"fix 3"}));
    // The last location belongs to the service, so it moves on although this manager reports
    // nothing.
    EXPECT_EQ(manager->location()->timestampInterval(), 4) << "the service's latest fix";
}

TEST_F(CLLocationManagerTest, SignificantChangesReportEveryFiveHundredMetresAndOnlyOnceBesideUpdates) {
    authorize();
    manager->startMonitoringSignificantLocationChanges();
    // Steps of about 111 metres northwards.
    for (int step = 0; step < 12; ++step)
        fresh.service().deliverLocation(fixAt(48.85 + step * 0.001, 2.35, 5, step).get());
    // Four steps make about 445 metres and five about 556, so each fifth step is the first to
    // reach 500.
    EXPECT_EQ(take(), (LocationTrace{"fix 0", "fix 5", "fix 10"}));

    // Fix 20 lies about 1100 metres from fix 10 and satisfies both kinds of report, yet must be
    // heard once.
    manager->startUpdatingLocation();
    fresh.service().deliverLocation(fixAt(48.85 + 20 * 0.001, 2.35, 5, 20).get());
    EXPECT_EQ(take(), (LocationTrace{"fix 20"}));
}

// Answers only the older report of fixes.
struct OlderFormDelegate : CLLocationManagerDelegate {
    LocationTrace trace;
    // The first fix comes with a null "from", written here as "none".
    void locationManager_didUpdateToLocation_fromLocation(CLLocationManager*, CLLocation* to, CLLocation* from) override {
        trace.push_back(vorn_test::TracingLocationDelegate::fixName(to) + " from " +
                        (from ? vorn_test::TracingLocationDelegate::fixName(from) : "none"));
    }
};

// The older method is reached through the default locationManager_didUpdateLocations, which this
// delegate leaves in place.
TEST_F(CLLocationManagerTest, ADelegateOfTheOlderFormHearsEachFixWithTheOneBefore) {
    authorize();
    OlderFormDelegate older;
    manager->setDelegate(&older);
    manager->startUpdatingLocation();
    for (NSTimeInterval time : {1, 2, 3})
        fresh.service().deliverLocation(fixAt(48.85, 2.35, 5, time).get());
    EXPECT_EQ(older.trace, (LocationTrace{"1 from none", "2 from 1", "3 from 2"}));
}

// Nothing else holds the manager here: authorize has run the queued blocks, and starting while
// allowed with a position queues none. Clearing the reference therefore destroys it and takes it
// off the service's list.
TEST_F(CLLocationManagerTest, AManagerThatGoesAwayHearsNothingMore) {
    authorize();
    manager->startUpdatingLocation();
    manager = nullptr;
    fresh.service().deliverLocation(fixAt(48.85, 2.35, 5, 1).get());
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusDenied);
    EXPECT_TRUE(take().empty());
}

}  // namespace
