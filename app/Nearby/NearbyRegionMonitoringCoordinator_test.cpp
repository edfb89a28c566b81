#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"

#include <gtest/gtest.h>

#include "app/TestSupport/RegionMonitoringFixture.h"
#include "app/TestSupport/ShownAlert.h"

namespace {

using Lines = vorn_test::Lines;

class NearbyRegionMonitoringTest : public vorn_test::RegionMonitoringFixture {
protected:
    static UIAlertView* shownAlert() { return vorn_test::shownAlert(true); }
};

TEST_F(NearbyRegionMonitoringTest, WatchesFixedPlacesWithATriggerAndKeepsTheirRegionsInStep) {
    TQMContext* home = place("home", 0, 1);
    place("office", 20, 2, 1, NS("1 Main St"));
    place("always", 0, 1, 1, NS("Always Here"));
    place("search", 0, 1, 1, NS("Search: cafe"));
    place("quiet", 0, 0);
    place("idle", 0, 1, 0);
    TQMContext* noLongitude = place("nolongitude", 0, 1);
    noLongitude->setValue_forKey(nullptr, TQMLongitudeKey);
    open();
    EXPECT_EQ(regions(), (Lines{"home 200", "office 200"}));

    home->setValue_forKey(NSNumber::numberWithFloat(0.5f), TQMRadiusKey);
    EXPECT_EQ(regions(), (Lines{"home 500", "office 200"}));
    setLocationNotificationTrigger(home, 0);
    ASSERT_TRUE(save());
    EXPECT_EQ(regions(), Lines{"office 200"});

    // Closing leaves the regions with the platform; switching alerts off stops them all.
    coordinator->dataStoreWillClose();
    EXPECT_EQ(regions(), Lines{"office 200"});
    coordinator->dataStoreDidOpen();
    setPreference(NS("EnableNearbyAlerts"), tqm_test::no());
    EXPECT_EQ(regions(), Lines{});
}

TEST_F(NearbyRegionMonitoringTest, CrossingsAlertOnlyTheMatchingTriggerAsNotificationOrAlert) {
    place("home", 0, 1, 3);
    place("office", 0.5, 2);
    TQMContext* parent = place("parent", 40, 1, 0);
    TQMContext* child = contextObject("child", {{TQMParentKey, parent}});
    action("inherited", child);
    open();
    EXPECT_EQ(regions(), (Lines{"home 200", "office 200", "parent 200"}));

    walkTo(10);
    walkTo(0);
    walkTo(10);
    walkTo(40);
    EXPECT_EQ(presented(), (Lines{"home: home-0 (and 2 more) [LocationAlert-Entering.caf]",
                                  "office: office-0 [LocationAlert-Leaving.caf]",
                                  "parent: inherited [LocationAlert-Entering.caf]"}));

    setPreference(NS("NearbyAlertSound"), NS(""));
    application->becomeActive();
    walkTo(10);
    walkTo(0);
    EXPECT_EQ(presented(), Lines{});
    UIAlertView* alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message()->UTF8String(), "home: home-0 (and 2 more)");
    alert->dismissWithClickedButtonIndex_animated(1, false);
    EXPECT_EQ(delegate.maps, Lines{"home"});
}

TEST_F(NearbyRegionMonitoringTest, RefusedRegionsFallBackToSignificantChangesThatAlertOnArrivalOnly) {
    fresh.service().setRegionCapacity(1);
    place("near", 2, 1);
    place("far", 60, 1);
    open();
    ASSERT_TRUE(coordinator->isMonitoringSignificantLocationChanges());
    EXPECT_EQ(UIApplication_BackgroundTasks::backgroundTaskCount(application), 1u);

    // The first fix registers the nearest first; the one left over is checked on each update.
    // Each update ends its own task and the fallback's; the refusal of the region left over
    // begins the fallback's anew, so one stays held and none pile up.
    walkTo(0);
    EXPECT_EQ(UIApplication_BackgroundTasks::backgroundTaskCount(application), 1u);
    EXPECT_EQ(regions(), Lines{"near 200"});
    walkTo(40);
    EXPECT_EQ(regions(), Lines{"far 200"});
    presented();
    // "near" has no region now: the update itself finds the device inside its radius.
    walkTo(2);
    EXPECT_EQ(presented(), Lines{"near: near-0 [LocationAlert-Entering.caf]"});
    EXPECT_EQ(UIApplication_BackgroundTasks::backgroundTaskCount(application), 1u);
}

}  // namespace
