/*
 * Drives the debug map as a person would: a fixture launches the app with nearby alerts and the
 * debug screen switched on, puts contexts at known latitudes, opens the screen through its sidebar
 * row and walks the user about in steps. A walk delivers one location and lets it take effect,
 * after which the tests read back the pins on the map and the notifications presented. Settings
 * have to be made before the fixture launches the app, and a newly placed context has to settle
 * before the next walk.
 */
#include "app/Nearby/DebugLocationReminders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Classes/HomeController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"
#include "app/Nearby/RegionPinAnnotation.h"
#include "app/TestSupport/EditorFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/ChangedPreferences.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMObject+Names.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/MapKit/MKPinAnnotationView.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"

namespace {

using Lines = std::vector<std::string>;

// About 111 metres a step northwards.
constexpr double Latitude = 48.85, Longitude = 2.35, Step = 0.001;

// Places and walks are both given in steps north of one centre, so place("office", 20) and
// walkTo(20) mean the same spot, latitude 48.870.
class DebugLocationRemindersTest : public vorn_test::EditorFixture {
protected:
    void SetUp() override {
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        setPreference(NS("EnableNearbyAlerts"), NSNumber::numberWithBool(true));
        setPreference(NS("NearbyAlertDistance"), NSNumber::numberWithDouble(0.2));
        setPreference(NS("NearbyAlertSound"), NS(""));
        // The home sidebar offers the screen only when this is on as it is made, at launch.
        NSUserDefaults::standardUserDefaults()->setBool_forKey(true, EnableSignificantLocationDebugScreenKey);
        // Last, because the launch happens in here and reads the settings made above.
        EditorFixture::SetUp();
    }
    void TearDown() override {
        // The app goes down first, so that it keeps the test's settings for as long as it runs.
        EditorFixture::TearDown();
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(EnableSignificantLocationDebugScreenKey);
        preferences.restore();
    }
    void setPreference(NSString* key, NSObject* value) { preferences.set(key, value); }

    // A context with an arrival alert and an available action, steps north of the centre.
    TQMContext* place(const char* name, double steps) {
        TQMContext* made = contextObject(name);
        setLocation(made, make<CLLocation>(Latitude + steps * Step, Longitude).get());
        setLocationNotificationTrigger(made, TQMContextLocationNotificationTriggerArriving);
        // The action's name is the context's with "-0" added, which is how the alert for "home"
        // comes to read "home: home-0".
        task((std::string(name) + "-0").c_str(), {{TQMContextKey, made},
                                                  {TQMInInboxKey, NSNumber::numberWithBool(true)},
                                                  {TQMEffectiveContainingProjectInfoActiveKey, NSNumber::numberWithBool(true)}});
        return made;
    }
    DebugLocationReminders* openFromSidebar() {
        SidebarContainerViewController* sidebar = controller->_sidebarContainerViewController();
        sidebar->view();
        auto* home = cast<HomeController>(sidebar->homeController());
        if (!home)
            return nullptr;
        // The row is looked up by its identifier, so the test does not depend on which other rows
        // the sidebar offers. A missing row gives null, which the callers assert on.
        const NSUInteger row = home->orderedSidebarIdentifiers()->indexOfObject(NS("significant"));
        if (row == NSUInteger(NSNotFound))
            return nullptr;
        // Selecting through the table's delegate method takes the same path as a tap on the row.
        home->tableView_didSelectRowAtIndexPath(home->tableView(), indexPathForRow_inSection(NSInteger(row), 0).get());
        host.advance(1);
        return cast<DebugLocationReminders>(controller->contentViewController()->topViewController());
    }
    void walkTo(double steps) {
        // The fix is good to 5 metres across the ground; the vertical accuracy of -1 marks the
        // altitude as not valid. It is stamped with the current time.
        fresh.service().deliverLocation(make<CLLocation>(CLLocationCoordinate2DMake(Latitude + steps * Step, Longitude), 0,
                                                         5, -1, NSDate::date()->timeIntervalSinceReferenceDate())
                                            .get());
        // Delivering only queues the location: the pending events have to run, and a moment has to
        // pass, before the map and the coordinator are looked at.
        vorn_test::runPendingLocationEvents();
        host.advance(1);
    }
    // "name latitude" of each region pin on the map, by name.
    Lines pins(DebugLocationReminders* screen) {
        Lines lines;
        Ref<NSArray> annotations = screen->mapView()->annotations();
        for (const id& object : *annotations) {
            auto* pin = cast<RegionPinAnnotation>(object.get());
            // The user's own mark is among the annotations too and is passed over.
            if (!pin)
                continue;
            // A pin's title is its region's identifier, which is the persistent identifier of the
            // context, so the name has to be looked up. A pin whose context is not found is listed
            // as "?".
            Ref<VYVObject> named = lookupObjectWithPersistentIdentifier_entityName_inContext_error(
                pin->title().get(), TQMContextEntityName, context(), nullptr);
            char latitude[32];
            std::snprintf(latitude, sizeof latitude, " %.3f", pin->coordinate().latitude);
            lines.push_back((named ? cast<NSString>(named->valueForKey(TQMNameKey))->UTF8String() : "?") + latitude);
        }
        // Sorted, so that the order in which the map holds its annotations does not matter.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The notifications presented since the last call (the application is in the background).
    static Lines arrivals() {
        // Taking the notification at index 0 until none is left empties the scheduler, so a call
        // whose result is dropped clears away what came before.
        Lines bodies;
        while (Ref<UILocalNotification> notification = UILocalNotificationScheduler::shared().takeWaitingAtIndex(0))
            bodies.push_back(notification->alertBody()->UTF8String());
        return bodies;
    }

    vorn_test::FreshLocationService fresh;
    vorn_test::ChangedPreferences preferences;
};

// Coordinate and title both come from the region: without one the pin stands at 0, 0 and has no
// title.
TEST(RegionPinAnnotation, StandsAtItsRegionsCentreTitledWithItsIdentifier) {
    auto pin = make<RegionPinAnnotation>();
    EXPECT_EQ(pin->coordinate().latitude, 0);
    EXPECT_EQ(pin->coordinate().longitude, 0);
    EXPECT_FALSE(pin->title());
    pin->setRegion(CLRegion::circularRegionWithCenter_radius_identifier(CLLocationCoordinate2DMake(48.85, 2.35), 200,
                                                                        NS("ctx-1"))
                       .get());
    EXPECT_EQ(pin->coordinate().latitude, 48.85);
    EXPECT_EQ(pin->coordinate().longitude, 2.35);
    EXPECT_TRUE(pin->title()->isEqual(NS("ctx-1")));
}

TEST_F(DebugLocationRemindersTest, TheSidebarRowShowsTheWatchedRegionsAsPinsAroundTheUser) {
    place("home", 0);
    place("office", 20);
    settle();
    DebugLocationReminders* screen = openFromSidebar();
    ASSERT_TRUE(screen) << "the Location Reminders row opens the debug map";
    ASSERT_TRUE(screen->mapView()->showsUserLocation());
    // Opening the screen draws nothing yet, since the pins wait for the map's first user location.
    EXPECT_EQ(screen->regionCount(), 0u);

    // The first location draws the pins and brings the map to 5 km around the user.
    walkTo(10);
    // The user stands at 48.860, halfway between the two contexts and about 1.1 km from each.
    EXPECT_EQ(pins(screen), (Lines{"home 48.850", "office 48.870"}));
    EXPECT_EQ(screen->regionCount(), 2u);
    const MKCoordinateRegion shown = screen->mapView()->region();
    EXPECT_NEAR(shown.center.latitude, Latitude + 10 * Step, 1e-4);
    EXPECT_NEAR(shown.center.longitude, Longitude, 1e-4);
    // The span is turned from degrees into metres: a degree of latitude is about 111.2 km, a
    // degree of longitude at 48.86 north only about 73 km. The map widens one direction to fill
    // its shape, so the smaller of the two is the side that was asked for.
    const double across = std::min(shown.span.latitudeDelta * 111200,
                                   shown.span.longitudeDelta * 111320 * std::cos((Latitude + 10 * Step) * M_PI / 180));
    EXPECT_NEAR(across, DebugLocationReminders::UserRegionSide, 100);

    // Each view can be expected to exist because the square reaches 2.5 km from the user each way,
    // well past both pins.
    Ref<NSArray> annotations = screen->mapView()->annotations();
    for (const id& object : *annotations) {
        MKAnnotationView* view = screen->mapView()->viewForAnnotation(object.get());
        ASSERT_TRUE(view) << "every mark is in sight";
        auto* pin = cast<MKPinAnnotationView>(view);
        if (cast<MKUserLocation>(object.get())) {
            EXPECT_FALSE(pin) << "the user keeps the map's own mark";
            continue;
        }
        ASSERT_TRUE(pin);
        EXPECT_TRUE(pin->reuseIdentifier()->isEqual(RegionAnnotationViewIdentifier));
        EXPECT_EQ(pin->pinColor(), MKPinAnnotationColorRed);
        EXPECT_FALSE(pin->animatesDrop());
    }
    expectAppGolden("DebugLocationReminders");

    // A region more is drawn on the next location.
    place("park", 14);
    // The new context has to reach region monitoring first: the walk redraws the pins only because
    // the count of watched regions has gone from 2 to 3.
    settle();
    walkTo(11);
    EXPECT_EQ(pins(screen), (Lines{"home 48.850", "office 48.870", "park 48.864"}));
}

// Goes from a watched region to refused ones, then checks that an arrival is still noticed from
// the locations the open screen passes on.
TEST_F(DebugLocationRemindersTest, TheMapsLocationsDriveTheSignificantChangeChecks) {
    // Without significant changes of its own, the coordinator hears of locations only from the
    // screen once its regions are refused.
    fresh.service().setSignificantChangeMonitoringAvailable(false);
    place("home", 0);
    settle();
    DebugLocationReminders* screen = openFromSidebar();
    ASSERT_TRUE(screen);
    walkTo(10);
    EXPECT_EQ(pins(screen), Lines{"home 48.850"});

    // Drops whatever was presented so far, so that the later checks count only what follows.
    arrivals();
    // Set before the next context is added, because it is the attempt to watch the changed set of
    // regions that has to be refused.
    fresh.service().setFailsRegionMonitoring(true);
    place("office", 20);
    settle();
    vorn_test::runPendingLocationEvents();
    NearbyRegionMonitoringCoordinator* coordinator = controller->regionMonitorCoordinator();
    ASSERT_TRUE(coordinator);
    ASSERT_TRUE(coordinator->isMonitoringSignificantLocationChanges());

    // About 555 metres from home, so the user is outside before the arrival. The count of watched
    // regions has dropped from 1 to 0, which clears the pins.
    walkTo(5);
    EXPECT_EQ(pins(screen), Lines{}) << "the refused regions leave the map";
    EXPECT_EQ(arrivals(), Lines{});
    // About 56 metres from home: this step crosses from outside to inside.
    walkTo(0.5);
    EXPECT_EQ(arrivals(), Lines{"home: home-0"}) << "arriving at home, as the map saw it";
    // About 22 metres from home, still inside, so there is no new crossing.
    walkTo(0.2);
    EXPECT_EQ(arrivals(), Lines{}) << "staying inside does not alert again";
}

}  // namespace
