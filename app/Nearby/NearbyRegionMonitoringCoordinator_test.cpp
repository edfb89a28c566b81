#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"

#include <gtest/gtest.h>

#include "app/Nearby/NearbyAppDelegate.h"
#include "app/TestSupport/ShownAlert.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"
#include "platform/UIKit/UIWindow.h"

namespace {

using Lines = std::vector<std::string>;

// About 111 metres a step northwards.
constexpr double Latitude = 48.85, Longitude = 2.35, Step = 0.001;

class RecordingNearbyDelegate : public NearbyAppDelegate {
public:
    TQMEditingContext* editingContext() override { return context; }
    void displayMapControllerAndSelectPinForContext(TQMContext* shown) override {
        maps.push_back(cast<NSString>(shown->valueForKey(TQMNameKey))->UTF8String());
    }
    TQMEditingContext* context = nullptr;
    Lines maps;
};

class NearbyRegionMonitoringTest : public tqm_test::TQMStoreTest {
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
        while (UILocalNotificationScheduler::shared().takeWaitingAtIndex(0)) {
        }
    }
    void TearDown() override {
        coordinator = nullptr;
        NearbyAppDelegate::setCurrent(nullptr);
        UIApplication::setSharedApplication(nullptr);
        for (NSString* key : changed)
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        TQMStoreTest::TearDown();
    }

    void setPreference(NSString* key, NSObject* value) {
        changed.push_back(key);
        TQPreference::preferenceForKey(key)->setObjectValue(value);
    }
    // A watched context at steps north of the centre, with as many available actions.
    TQMContext* place(const char* name, double steps, NSInteger trigger, int actions = 1,
                      NSString* locationName = nullptr) {
        TQMContext* context = contextObject(name);
        setLocationAddress(context, locationName);
        setLocation(context, make<CLLocation>(Latitude + steps * Step, Longitude));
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
    void walkTo(double steps) {
        clock.advance(60);
        fresh.service().deliverLocation(
            make<CLLocation>(CLLocationCoordinate2DMake(Latitude + steps * Step, Longitude), 0, 5, -1, clock.now()));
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
    static UIAlertView* shownAlert() { return vorn_test::shownAlert(true); }

    VirtualClock clock{1000};
    vorn_test::FreshLocationService fresh;
    Ref<UIApplication> application = make<UIApplication>();
    RecordingNearbyDelegate delegate;
    std::vector<NSString*> changed;
    Ref<NearbyRegionMonitoringCoordinator> coordinator;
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
