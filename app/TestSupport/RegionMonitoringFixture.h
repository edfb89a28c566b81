/*
 * Drives the region monitoring coordinator with made-up positions and reads back what it did as
 * plain strings. A test places its contexts first, then open() saves them, makes the coordinator
 * and tells it the store is open. After that walkTo() feeds in positions, while regions() and
 * presented() report the watched regions and the notifications. The shared application, the
 * current nearby delegate and the notification queue outlive a single test, so SetUp installs or
 * empties them and TearDown clears the first two.
 */
#pragma once
// Tests of location alerts: a store of the task model installed as the nearby code's application
// delegate, an application (inactive unless a test makes it active), the location service fresh
// and authorized, alerts on with a radius of 200 m, and helpers that place watched contexts north
// of a centre in Paris, walk the device there and read the notifications presented.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/ChangedPreferences.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"

namespace vorn_test {

using Lines = std::vector<std::string>;

// About 111 metres a step northwards.
inline constexpr double RegionLatitude = 48.85, RegionLongitude = 2.35, RegionStep = 0.001;

class RecordingNearbyDelegate : public NearbyAppDelegate {
public:
    TQMEditingContext* editingContext() override { return context; }
    // Keeps the context's name instead of showing a map, so a test can check which pins were asked
    // for and in what order.
    void displayMapControllerAndSelectPinForContext(TQMContext* shown) override {
        maps.push_back(cast<NSString>(shown->valueForKey(TQMNameKey))->UTF8String());
    }
    TQMEditingContext* context = nullptr;
    Lines maps;
};

class RegionMonitoringFixture : public tqm_test::TQMStoreTest {
protected:
    void SetUp() override {
        TQMStoreTest::SetUp();
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        UIApplication::setSharedApplication(application.get());
        application->finishLaunchingWithOptions(nullptr);
        delegate.context = context;
        NearbyAppDelegate::setCurrent(&delegate);
        setPreference(NS("EnableNearbyAlerts"), tqm_test::yes());
        setPreference(NS("NearbyAlertDistance"), NSNumber::numberWithDouble(0.2));
        setPreference(NS("NearbyAlertSound"), NS("Default"));
        UILocalNotificationScheduler::shared().takeWaitingAtIndex(0);
        // The scheduler is shared across tests, so leftovers are dropped here or they would turn
        // up in this test's presented().
        while (UILocalNotificationScheduler::shared().takeWaitingAtIndex(0)) {
        }
    }
    void TearDown() override {
        // The coordinator is let go first, while the delegate, the application and the store it
        // works with are still in place.
        coordinator = nullptr;
        NearbyAppDelegate::setCurrent(nullptr);
        UIApplication::setSharedApplication(nullptr);
        preferences.restore();
        TQMStoreTest::TearDown();
    }

    // Changes go through the recorder so that restore() in TearDown can undo them.
    void setPreference(NSString* key, NSObject* value) { preferences.set(key, value); }
    // A watched context at steps north of the centre, with as many available actions.
    TQMContext* place(const char* name, double steps, NSInteger trigger, int actions = 1,
                      NSString* locationName = nullptr) {
        return placeAt(name, CLLocationCoordinate2DMake(RegionLatitude + steps * RegionStep, RegionLongitude), trigger,
                       actions, locationName);
    }
    // The actions are named after the context: "Home" with two actions gets "Home-0" and "Home-1".
    // Passing 0 leaves it with none.
    TQMContext* placeAt(const char* name, CLLocationCoordinate2D where, NSInteger trigger, int actions = 1,
                        NSString* locationName = nullptr) {
        TQMContext* context = contextObject(name);
        setLocationAddress(context, locationName);
        setLocation(context, make<CLLocation>(where.latitude, where.longitude));
        setLocationNotificationTrigger(context, trigger);
        for (int index = 0; index < actions; ++index)
            action((std::string(name) + "-" + std::to_string(index)).c_str(), context);
        return context;
    }
    TQMTask* action(const char* name, TQMContext* in) {
        return task(name, {{TQMContextKey, in},
                           {TQMInInboxKey, tqm_test::yes()},
                           {TQMEffectiveContainingProjectInfoActiveKey, tqm_test::yes()},
                           {TQMRankKey, NSNumber::numberWithInt(int(in ? 0 : 1))}});
    }
    // Call it after placing contexts, since the save comes before the coordinator starts. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void open() {
        ASSERT_TRUE(save());
        coordinator = NearbyRegionMonitoringCoordinator::coordinator();
        ASSERT_TRUE(coordinator);
        coordinator->dataStoreDidOpen();
        vorn_test::runPendingLocationEvents();
    }
    // "name radius" of each watched region, by name.
    Lines regions() {
        vorn_test::runPendingLocationEvents();
        Lines lines;
        for (const Ref<CLRegion>& region : fresh.service().monitoredRegionList()) {
            Ref<TQMContext> context = cast<TQMContext>(lookupContext(region->identifier()));
            // A region whose identifier matches no context shows as "?", and the radius loses its
            // fraction. Sorting then makes the result independent of the service's order.
            lines.push_back((context ? cast<NSString>(context->valueForKey(TQMNameKey))->UTF8String() : "?") + " " +
                            std::to_string(int(region->radius())));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    NSObject* lookupContext(NSString* identifier) {
        Ref<NSMutableArray> contexts = fetch(TQMContextEntityName);
        for (const id& object : *contexts)
            if (identifier->isEqual(object->valueForKey(TQMPersistentIdentifierKey)))
                return object;
        return nullptr;
    }
    // Positions are absolute, not relative to the last one: walkTo(3) puts the device at latitude
    // 48.853, about 333 metres north of the centre. Moving the clock first gives each fix a later
    // time than the one before.
    void walkTo(double steps) {
        clock.advance(60);
        fresh.service().deliverLocation(make<CLLocation>(
            CLLocationCoordinate2DMake(RegionLatitude + steps * RegionStep, RegionLongitude), 0, 5, -1, clock.now()));
        vorn_test::runPendingLocationEvents();
    }
    // The bodies of the notifications presented, with their sounds; the list starts again.
    Lines presented() {
        Lines lines;
        while (Ref<UILocalNotification> notification = UILocalNotificationScheduler::shared().takeWaitingAtIndex(0))
            lines.push_back(std::string(notification->alertBody()->UTF8String()) + " [" +
                            (notification->soundName() ? notification->soundName()->UTF8String() : "") + "]");
        return lines;
    }

    VirtualClock clock{1000};
    vorn_test::FreshLocationService fresh;
    Ref<UIApplication> application = make<UIApplication>();
    RecordingNearbyDelegate delegate;
    vorn_test::ChangedPreferences preferences;
    Ref<NearbyRegionMonitoringCoordinator> coordinator;
};

}  // namespace vorn_test
