/*
 * Checks which icon each kind of object gets, how badged icons are shared and which map images
 * follow a trigger. The fixture moves the clock and opens a store for each test, and its helpers
 * make contexts with a place and switch the reminder preference. Images are compared as
 * references, so an expected icon is either the one found by name or the one the composing
 * function returns for the same pair of names.
 */
#include "app/UIKit-Extensions/UIImage+TQMExtensions.h"

#include "app/TestSupport/TaskQueryFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/CoreLocation/CLLocationService.h"

namespace vorn_test {
namespace {

Ref<UIImage> named(NSString* name) { return UIImage::imageNamed(name); }

class ModelIconsTest : public TaskQueryFixture {
protected:
    ModelIconsTest() {
        CLLocationService::shared().setRegionMonitoringAvailable(true);
        // Each host's clock starts at the same moment, and a store's save needs a date no save
        // of the process had before.
        static int fixtures = 0;
        // The static count outlives each fixture, so the first one in the process advances its
        // clock by 1, the second by 2, and so on.
        host.clock().advance(++fixtures);
        openStore();
    }
    // The preference is found by key and not owned by the fixture, so a value set in one test
    // could otherwise carry over to the next.
    ~ModelIconsTest() override { TQPreference::preferenceForKey(NS("EnableNearbyAlerts"))->restoreDefaultValue(); }

    void setRemindersEnabled(bool enabled) {
        TQPreference::preferenceForKey(NS("EnableNearbyAlerts"))->setObjectValue(NSNumber::numberWithBool(enabled));
    }
    // Makes a context with the given status, address and trigger. Going by the images expected
    // below, trigger 1 is arriving, 2 is leaving and 0 is none. The coordinates are the same for
    // every place, as the tests depend only on whether there are any.
    TQMContext* place(const char* key, NSString* locationName, bool withCoordinates, NSInteger trigger,
                      NSString* status = TQMStatusActive) {
        TQMContext* context = contextObject(key, {{TQMStatusKey, status}});
        setLocationAddress(context, locationName);
        if (withCoordinates)
            setLocation(context, make<CLLocation>(48.85, 2.35));
        setLocationNotificationTrigger(context, trigger);
        return context;
    }
};

// The same context is asked with reminders on and then off, so the icon has to follow the
// preference at the time of the call.
TEST_F(ModelIconsTest, ContextsShowTheirPlaceAndAlertWhileLocationRemindersAreOn) {
    const struct {
        const char* name;
        NSString* locationName;
        bool coordinates;
        NSInteger trigger;
        // The base image expected with reminders on, followed by the one expected with them off.
        NSString* enabled;
        NSString* disabled;
    } cases[] = {
        {"exact place arriving", nullptr, true, 1, NS("Context-Entering.png"), NS("Context-Location.png")},
        {"address leaving", NS("1 Main St"), true, 2, NS("Context-Leaving.png"), NS("Context-Location.png")},
        {"search with a trigger is no fixed place", NS("Search: cafe"), true, 1, NS("Context-Location.png"),
         NS("Context-Location.png")},
        {"address without coordinates", NS("1 Main St"), false, 1, NS("Context-Location.png"),
         NS("Context-Location.png")},
        {"always here", NS("Always Here"), false, 1, NS("Context-Always.png"), NS("Context-Always.png")},
        {"no place", nullptr, false, 0, NS("Context.png"), NS("Context.png")},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys c0, c1 and so on give each row a context of its own.
        TQMContext* context = place(("c" + std::to_string(index++)).c_str(), c.locationName, c.coordinates, c.trigger);
        setRemindersEnabled(true);
        // These contexts are active and get no badge, so the result has to be the named image
        // itself rather than a composed copy.
        EXPECT_EQ(UIImage_TQMExtensions::imageForModelObject(context), named(c.enabled));
        setRemindersEnabled(false);
        EXPECT_EQ(UIImage_TQMExtensions::imageForModelObject(context), named(c.disabled));
    }
}

TEST_F(ModelIconsTest, BadgedIconsAreComposedOnceUnderTheirNames) {
    TQMContext* onHold = place("onhold", NS("1 Main St"), true, 0, TQMStatusInactive);
    Ref<UIImage> badged = UIImage_TQMExtensions::imageForContext(onHold);
    ASSERT_TRUE(badged);
    // A different image shows that something was composed, and the equal width below that the
    // shifted badge did not widen the canvas.
    EXPECT_NE(badged, named(NS("Context-Location.png")));
    EXPECT_EQ(badged->size().width, named(NS("Context-Location.png"))->size().width);
    // Drawing again would make a new image, so equality here means that the second call was
    // answered from the cache.
    EXPECT_EQ(UIImage_TQMExtensions::imageForContext(onHold), badged);
    EXPECT_EQ(UIImage_TQMExtensionsPrivate::imageForModelObjectWithBaseImageName_badgeImageName(
                  NS("Context-Location.png"), NS("badge-onhold.png")),
              badged);

    // The icon reads the folder's effective active flag and not the status set here, so the
    // expectation below also relies on the model deriving one from the other.
    TQMFolder* dropped = folderObject("dropped", {{TQMStatusKey, TQMStatusDropped}});
    TQMFolder* active = folderObject("active");
    // The singleton flag picks the base and the done status picks the badge, so both choices are
    // checked in one icon.
    TQMProjectInfo* singleton = project("singles", nullptr,
                                        {{TQMContainsSingletonActionsKey, NSNumber::numberWithBool(true)},
                                         {TQMStatusKey, TQMStatusDone}});
    save();
    Ref<UIImage> droppedFolder = UIImage_TQMExtensionsPrivate::imageForModelObjectWithBaseImageName_badgeImageName(
        NS("Folder.png"), NS("badge-dropped.png"));
    EXPECT_EQ(UIImage_TQMExtensions::imageForModelObject(dropped), droppedFolder);
    EXPECT_EQ(UIImage_TQMExtensions::imageForModelObject(active), named(NS("Folder.png")));
    EXPECT_EQ(UIImage_TQMExtensions::imageForModelObject(singleton),
              UIImage_TQMExtensionsPrivate::imageForModelObjectWithBaseImageName_badgeImageName(
                  NS("Project-Singleton.png"), NS("badge-completed.png")));
}

TEST_F(ModelIconsTest, ProjectsTellBlockedActionsAndDeletedObjectsHaveNoIcon) {
    TQMProjectInfo* onHold = project("onhold", nullptr, {{TQMStatusKey, TQMStatusInactive}});
    TQMProjectInfo* active = project("active");
    TQMTask* action = task("action");
    TQMContext* gone = contextObject("gone");
    save();
    // Starts as true, so the false expected for the active project shows that the function wrote
    // to it.
    bool blocked = true;
    EXPECT_TRUE(UIImage_TQMExtensions::imageForModelObject_blocked(active, &blocked));
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(UIImage_TQMExtensions::imageForModelObject_blocked(onHold, &blocked));
    EXPECT_TRUE(blocked);
    // Set to true again, because a task is a model object without an icon here and must still
    // clear the flag.
    blocked = true;
    EXPECT_FALSE(UIImage_TQMExtensions::imageForModelObject_blocked(action, &blocked));
    EXPECT_FALSE(blocked);
    ASSERT_TRUE(context->deleteObject_error(gone, nullptr));
    save();
    // A live context would get an icon, so the null comes from the check for deleted objects.
    EXPECT_FALSE(UIImage_TQMExtensions::imageForModelObject(gone));
    EXPECT_EQ(UIImage_TQMExtensions::badgeImageNameForStatus(NS("active")), nullptr);
    EXPECT_EQ(UIImage_TQMExtensions::badgeImageNameForStatus(NS("other")), nullptr);
}

// The reminder preference is left alone here, since the overlay depends on the trigger only.
TEST_F(ModelIconsTest, MapImagesFollowTheTrigger) {
    EXPECT_EQ(NearbyContextOverlayImage(place("in", nullptr, true, 1)), named(NS("NearbyContextOverlay-Entering.png")));
    EXPECT_EQ(NearbyContextOverlayImage(place("out", nullptr, true, 2)), named(NS("NearbyContextOverlay-Exiting.png")));
    TQMContext* none = place("none", nullptr, true, 0);
    EXPECT_FALSE(NearbyContextOverlayImage(none));
    EXPECT_EQ(ContextAnnotationDotImage(none), PointOfInterestDotImage());
    EXPECT_TRUE(PointOfInterestDotImage());
}

}  // namespace
}  // namespace vorn_test
