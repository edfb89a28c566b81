/*
 * Drives region monitoring from the manager's calls to the delegate's callbacks, with scripted
 * fixes in place of a real walk. Tests start and stop regions through a CLLocationManager, push
 * fixes and settings straight into the shared location service, and compare what a tracing
 * delegate heard. take() turns the main run loop before it hands over the trace, so a test calls
 * it wherever the events of one step must not mix with those of the next. Status and failure lines
 * in a trace end in numeric codes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/CoreLocation/CLError.h"
#include "platform/CoreLocation/CLLocationManager.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/VirtualClock.h"

using vorn_test::LocationTrace;
using vorn_test::runPendingLocationEvents;

namespace {

// About 111 metres a step northwards from the region's centre.
constexpr double CenterLatitude = 48.85;
constexpr double CenterLongitude = 2.35;
constexpr double Step = 0.001;

// Each call builds a new object, so a test that stops or looks up a region this way depends on
// matching by identifier or by value, not by pointer.
Ref<CLRegion> region(const char* identifier, CLLocationDistance radius = 300) {
    return CLRegion::circularRegionWithCenter_radius_identifier(
        CLLocationCoordinate2DMake(CenterLatitude, CenterLongitude), radius,
        NSString::stringWithUTF8String(identifier).get());
}

class CLRegionMonitoringTest : public testing::Test {
protected:
    // The closing take() discards whatever the authorization change queued, so each test starts
    // with an empty trace.
    CLRegionMonitoringTest() {
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        manager->setDelegate(&delegate);
        take();
    }

    // A fix the given number of steps north of the centre.
    void walkTo(double steps) {
        fresh.service().deliverLocation(
            make<CLLocation>(CLLocationCoordinate2DMake(CenterLatitude + steps * Step, CenterLongitude), 0, 5, -1,
                             clock.now())
                .get());
    }
    LocationTrace take() { return delegate.take(); }
    std::vector<std::string> identifiers() {
        std::vector<std::string> names;
        for (const Ref<CLRegion>& r : fresh.service().monitoredRegionList())
            names.push_back(r->identifier()->UTF8String());
        return names;
    }

    // Members are destroyed in reverse order: the manager goes before the delegate it was given,
    // and the service is reset while the virtual clock still exists. Keep this order when adding
    // members.
    VirtualClock clock{1000};
    vorn_test::FreshLocationService fresh;
    vorn_test::TracingLocationDelegate delegate;
    Ref<CLLocationManager> manager = make<CLLocationManager>();
};

// In the second case leaving takes more than 400 metres. After the entry at step 2, steps 3 (333
// m) and 3.5 (389 m) report nothing and step 4 (444 m) reports the exit. Entering still happens at
// 300 metres.
TEST_F(CLRegionMonitoringTest, CrossingsFollowTheWalkWithTheAccuracyAsMarginForLeaving) {
    // 300 metres: step 2 (222 m) is inside, step 3 (333 m) outside; with a margin of 100 metres
    // leaving needs step 4 (444 m).
    const struct {
        CLLocationAccuracy accuracy;
        std::vector<double> walk;
        LocationTrace expected;
    } cases[] = {
        {0, {5, 3, 2, 3, 2, 5}, {"enter home", "exit home", "enter home", "exit home"}},
        {100, {5, 3, 2, 3, 2, 3.5, 4, 5}, {"enter home", "exit home"}},
        // Where a walk starts decides the side without a report.
        {0, {0, 1, 5}, {"exit home"}},
        {0, {-5, 0}, {"enter home"}},
    };
    for (const auto& c : cases) {
        manager->startMonitoringForRegion_desiredAccuracy(region("home").get(), c.accuracy);
        for (double steps : c.walk)
            walkTo(steps);
        EXPECT_EQ(take(), c.expected) << "accuracy " << c.accuracy << " from " << c.walk.front();
        // The next walk must not inherit a side or a last fix. The third case starts at step 0
        // just after a walk that ended at step 5; if that outside position were remembered, its
        // first fix would be reported as an entry.
        manager->stopMonitoringForRegion(region("home").get());
        fresh.service().relaunch(false);
    }
}

TEST_F(CLRegionMonitoringTest, EveryManagerHearsCrossingsOfRegionsAnyOfThemWatches) {
    Ref<CLLocationManager> other = make<CLLocationManager>();
    vorn_test::TracingLocationDelegate otherDelegate;
    other->setDelegate(&otherDelegate);
    // This fix, about 1112 metres out, arrives before either region is watched and still places
    // both on the outside. Otherwise step 5 would be the first known position and would settle the
    // side of "far" without a report.
    walkTo(10);
    other->startMonitoringForRegion(region("near", 300).get());
    manager->startMonitoringForRegion(region("far", 1000).get());
    walkTo(5);
    walkTo(0);
    EXPECT_EQ(take(), (LocationTrace{"enter far", "enter near"}));
    EXPECT_EQ(otherDelegate.trace, (LocationTrace{"enter far", "enter near"}));
    EXPECT_EQ(manager->monitoredRegions()->count(), 2u);
    EXPECT_TRUE(other->monitoredRegions()->containsObject(region("far", 1000).get()));
}

TEST_F(CLRegionMonitoringTest, RegionsThatCannotBeWatchedFailWithThePlatformsCodes) {
    CLLocationService& service = fresh.service();
    service.setRegionCapacity(2);
    manager->startMonitoringForRegion(region("a").get());
    manager->startMonitoringForRegion(region("b").get());
    manager->startMonitoringForRegion(region("c").get());
    // The same identifier replaces; it takes no more room.
    manager->startMonitoringForRegion(region("b", 500).get());
    EXPECT_EQ(take(), (LocationTrace{"region fail c 5"}));
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"a", "b"}));
    // Region equality includes the radius, so the lookup finds a member only if the 500 metre
    // region took the place of the 300 metre one.
    EXPECT_EQ(cast<CLRegion>(service.monitoredRegions()->member(region("b", 500).get()))->radius(), 500);

    service.setFailsRegionMonitoring(true);
    manager->startMonitoringForRegion(region("a", 10).get());
    // Switched off again so that the next failure can come only from the latitude of 95, which
    // lies beyond the pole.
    service.setFailsRegionMonitoring(false);
    manager->startMonitoringForRegion(CLRegion::circularRegionWithCenter_radius_identifier(
                                          CLLocationCoordinate2DMake(95, 0), 10, NS("off the globe"))
                                          .get());
    EXPECT_EQ(take(), (LocationTrace{"region fail a 5", "region fail off the globe 5"}));

    service.setAuthorizationStatus(kCLAuthorizationStatusDenied);
    manager->startMonitoringForRegion(region("d").get());
    EXPECT_EQ(take(), (LocationTrace{"status 2", "region fail d 4"}));
    EXPECT_FALSE(CLLocationManager::regionMonitoringEnabled());
}

TEST_F(CLRegionMonitoringTest, ARegionAskedForBeforeTheUserAnswersWaitsForTheAnswer) {
    const struct {
        CLAuthorizationStatus answer;
        LocationTrace expected;
        size_t watched;
    } cases[] = {
        {kCLAuthorizationStatusAuthorized, {"status 3"}, 1},
        {kCLAuthorizationStatusDenied, {"status 2", "region fail home 4"}, 0},
    };
    for (const auto& c : cases) {
        // Resets the same shared service the fixture uses, which takes back the authorization
        // granted in the constructor and leaves the question open.
        vorn_test::FreshLocationService again;
        again.service().setPromptAnswer(c.answer);
        take();
        manager->startMonitoringForRegion(region("home").get());
        // Checked before take(), because turning the run loop is what brings the answer.
        EXPECT_EQ(again.service().monitoredRegionList().size(), 0u);
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(again.service().monitoredRegionList().size(), c.watched);
    }
}

TEST_F(CLRegionMonitoringTest, WatchedRegionsOutliveALaunchAndABadFileCountsAsNone) {
    manager->startMonitoringForRegion_desiredAccuracy(region("home").get(), 100);
    manager->startMonitoringForRegion(region("work", 2000).get());
    // This region has the default radius of 300, not 2000: the identifier alone decides which
    // region is stopped.
    manager->stopMonitoringForRegion(region("work").get());
    manager->startMonitoringForRegion(region("gym", 50).get());
    manager = nullptr;

    fresh.service().relaunch(false);
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"home", "gym"}));
    manager = make<CLLocationManager>();
    manager->setDelegate(&delegate);
    // The margin came back too: leaving home needs more than 400 metres.
    for (double steps : {10.0, 0.0, 3.5, 4.0})
        walkTo(steps);
    EXPECT_EQ(take(), (LocationTrace{"enter home", "enter gym", "exit gym", "exit home"}));

    const Ref<NSString> path = stringByAppendingPathComponent(
        ApplicationContainerPath(ApplicationContainerFolder::Preferences).get(), NS("MonitoredLocationRegions.plist"));
    // A file that cannot be parsed gives no regions, while a bad record costs only itself: "good"
    // still loads after a string and a radius of -3.
    const struct {
        const char* name;
        const char* contents;
        std::vector<std::string> expected;
    } files[] = {
        {"not a property list", "<plist", {}},
        {"a record of the wrong kind and one with a bad radius",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string>"
         "<dict><key>Identifier</key><string>bad</string><key>Latitude</key><real>1</real>"
         "<key>Longitude</key><real>1</real><key>Radius</key><real>-3</real></dict>"
         "<dict><key>Identifier</key><string>good</string><key>Latitude</key><real>1</real>"
         "<key>Longitude</key><real>1</real><key>Radius</key><real>3</real></dict></array></plist>",
         {"good"}},
    };
    for (const auto& f : files) {
        // The stream is a temporary, so the file is closed and flushed at the end of this
        // statement, before the relaunch reads it.
        std::ofstream(path->UTF8String()) << f.contents;
        fresh.service().relaunch(false);
        EXPECT_EQ(identifiers(), f.expected) << f.name;
    }
}

}  // namespace
