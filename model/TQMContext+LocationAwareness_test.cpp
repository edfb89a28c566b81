/*
 * Checks the place functions against a model store, mostly with tables whose rows give stored
 * attributes and the expected readings. The fixture's place helper writes the raw attributes
 * directly, so the readers are tested on forms the setters do not produce, such as a contact with
 * a line break or a latitude without a longitude. Other cases go through the setters and read the
 * result back, covering inheritance, clearing, the trigger bits and the alert radius.
 */
#include "model/TQMContext+LocationAwareness.h"

#include <cmath>
#include <limits>

#include "foundation/Preferences/TQPreference.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSNotificationCenter.h"

namespace tqm_test {
namespace {

Ref<NSNumber> number(double value) { return NSNumber::numberWithDouble(value); }
// Shows null as "(none)", so that a missing text and an empty one compare differently.
std::string text(NSString* string) { return string ? string->UTF8String() : "(none)"; }
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

class TQMContextLocationAwarenessTest : public TQMStoreTest {
protected:
    // The radius test changes a preference that outlives the fixture, so the default is put back
    // after each test.
    void TearDown() override {
        TQPreference::preferenceForKey(NS("NearbyAlertDistance"))->restoreDefaultValue();
        TQMStoreTest::TearDown();
    }

    // A context with the name (null: none) and, when given, the coordinates.
    TQMContext* place(const char* key, NSString* locationName, std::optional<double> latitude = {},
                      std::optional<double> longitude = {}) {
        TQMContext* context = contextObject(key);
        context->setValue_forKey(locationName, TQMLocationNameKey);
        // A coordinate that is not given leaves its key unwritten, which is how the rows with a
        // latitude alone come about.
        if (latitude)
            context->setValue_forKey(number(*latitude), TQMLatitudeKey);
        if (longitude)
            context->setValue_forKey(number(*longitude), TQMLongitudeKey);
        return context;
    }
    int triggerNotices = 0;
};

TEST_F(TQMContextLocationAwarenessTest, PlaceTypesFixednessAndDescriptionsFollowTheStoredForm) {
    // The rows pair each stored form with its type, whether it is fixed, and its description. For
    // the exact place 10.5 reads as 10° 30' and -0.25 as -0° 15', the sign kept although the
    // degrees are 0. Two rows with coordinates, always here and search, are still not fixed, and
    // two rows without a longitude have a fixed type but no location.
    const struct {
        const char* name;
        NSString* locationName;
        std::optional<double> latitude, longitude;
        NSInteger type;
        bool fixed;
        const char* description;
    } cases[] = {
        {"nothing", nullptr, {}, {}, TQMContextLocationTypeNone, false, "no location set"},
        {"coordinates alone", nullptr, 10.5, -0.25, TQMContextLocationTypeExact, true,
         "exact location: +10° 30' 0.00\", -0° 15' 0.00\""},
        {"always here", NS("Always Here"), {}, {}, TQMContextLocationTypeAlwaysHere, false,
         "always consider this context nearby"},
        {"always here with coordinates", NS("Always Here"), 1, 2, TQMContextLocationTypeAlwaysHere, false,
         "always consider this context nearby"},
        {"address", NS("1 Main St"), 1, 2, TQMContextLocationTypeAddress, true, "address: 1 Main St"},
        {"search prefix in lower case is an address", NS("search: cafe"), 1, 2, TQMContextLocationTypeAddress, true,
         "address: search: cafe"},
        {"contact prefix without its space is an address", NS("Contact:Ann"), 1, 2, TQMContextLocationTypeAddress,
         true, "address: Contact:Ann"},
        {"contact", NS("Contact: Ann Address: 1 Main St"), 1, 2, TQMContextLocationTypeContact, true,
         "contact: Ann"},
        {"search with coordinates is not fixed", NS("Search: cafe"), 1, 2, TQMContextLocationTypeSearch, false,
         "search: cafe"},
        {"address without longitude", NS("1 Main St"), 1, {}, TQMContextLocationTypeAddress, false,
         "address: 1 Main St"},
        {"exact without longitude", nullptr, 1, {}, TQMContextLocationTypeExact, false, "exact location"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The running index gives each row a key of its own: c0, c1 and so on.
        TQMContext* context = place(("c" + std::to_string(index++)).c_str(), c.locationName, c.latitude, c.longitude);
        EXPECT_EQ(locationType(context), c.type);
        EXPECT_EQ(isFixedLocationType(context), c.fixed);
        EXPECT_EQ(text(fullLocationDescription(context)), c.description);
    }
    // Besides the types that are not fixed, -1 and 6 stand just outside the enumeration.
    for (NSInteger type : {-1, 0, 4, 5, 6})
        EXPECT_FALSE(TQMContext_LocationAwareness::isFixedLocationType(type)) << type;
    for (NSInteger type : {1, 2, 3})
        EXPECT_TRUE(TQMContext_LocationAwareness::isFixedLocationType(type)) << type;
}

TEST_F(TQMContextLocationAwarenessTest, ContactAndAddressTextsOfEveryForm) {
    // The row with both a line break and a marker shows that the marker wins: the text before it
    // is " Ann \n ", which trims to "Ann", and the address starts after the marker, not after the
    // break.
    const struct {
        NSString* locationName;
        const char* contact;
        const char* address;
    } cases[] = {
        {NS("Contact: Ann Address: 1 Main St"), "Ann", "1 Main St"},
        {NS("Contact: Ann"), "Ann", "(none)"},
        {NS("Contact: Ann\n1 Main St"), "Ann", "1 Main St"},
        {NS("Contact:  Ann \n Address: 1 Main St"), "Ann", "1 Main St"},
        {NS("1 Main St"), "(none)", "1 Main St"},
    };
    int index = 0;
    for (const auto& c : cases) {
        TQMContext* context = place(("c" + std::to_string(index++)).c_str(), c.locationName);
        EXPECT_EQ(text(locationContactName(context)), c.contact) << text(c.locationName);
        EXPECT_EQ(text(locationAddress(context)), c.address) << text(c.locationName);
    }

    // One context serves for all the setters, since each replaces the location name the previous
    // one wrote.
    TQMContext* context = contextObject("written");
    setLocationContact_withAddress(context, NS("Ann"), NS("1 Main St"));
    EXPECT_EQ(text(locationContactName(context)), "Ann");
    EXPECT_EQ(text(locationAddress(context)), "1 Main St");
    setLocationSearch(context, NS("cafe"));
    EXPECT_EQ(text(locationSearchString(context)), "cafe");
    setLocationAlwaysHere(context);
    EXPECT_EQ(locationType(context), TQMContextLocationTypeAlwaysHere);
}

TEST_F(TQMContextLocationAwarenessTest, SubcontextsInheritTheNearestPlacedAncestorOnly) {
    // The search place has no coordinates, so its descendants inherit a type and a search text but
    // no location.
    TQMContext* searched = place("searched", NS("Search: cafe"));
    TQMContext* child = contextObject("child", {{TQMParentKey, searched}});
    // Two levels down, so the walk has to pass the child, which has no place.
    TQMContext* grandchild = contextObject("grandchild", {{TQMParentKey, child}});
    TQMContext* placed = place("placed", nullptr, 3, 4);
    // This context has a placed parent and coordinates of its own; the expectations below show
    // that its own place wins.
    placed->setParent(searched);
    for (TQMContext* inheriting : {child, grandchild}) {
        EXPECT_EQ(effectiveLocationParent(inheriting), searched);
        EXPECT_EQ(effectiveLocationType(inheriting), TQMContextLocationTypeSearch);
        EXPECT_EQ(text(effectiveLocationSearchString(inheriting)), "cafe");
        EXPECT_FALSE(effectiveLocation(inheriting));
        EXPECT_FALSE(isEffectiveFixedLocationType(inheriting));
    }
    EXPECT_EQ(effectiveLocationParent(placed), nullptr);
    EXPECT_EQ(effectiveLocationType(placed), TQMContextLocationTypeExact);

    TQMContext* home = place("home", NS("1 Main St"), 10, 20);
    // The room inherits the address and point of its parent, so it is fixed in the effective sense
    // while its own type stays none.
    TQMContext* room = contextObject("room", {{TQMParentKey, home}});
    ASSERT_TRUE(effectiveLocation(room));
    EXPECT_EQ(effectiveLocation(room)->coordinate().latitude, 10);
    EXPECT_TRUE(isEffectiveFixedLocationType(room));
    EXPECT_FALSE(isFixedLocationType(room));
    EXPECT_EQ(effectiveLocationType(contextObject("top")), TQMContextLocationTypeNone);
}

TEST_F(TQMContextLocationAwarenessTest, SettingNoLocationClearsThePlaceAndKeepsTheRest) {
    TQMContext* context = place("here", NS("Always Here"), 1, 2);
    context->setValue_forKey(number(0.5), TQMRadiusKey);
    // 5 is bit 0, arriving, and bit 2, which is no trigger bit.
    context->setValue_forKey(NSNumber::numberWithUnsignedInt(5), TQMNotificationFlagsKey);
    setLocation(context, nullptr);
    EXPECT_EQ(locationType(context), TQMContextLocationTypeNone);
    // The type depends on name and latitude, so the longitude needs its own check.
    EXPECT_FALSE(context->valueForKey(TQMLongitudeKey));
    EXPECT_EQ(cast<NSNumber>(context->valueForKey(TQMRadiusKey))->doubleValue(), 0.5);
    EXPECT_EQ(locationNotificationTrigger(context), TQMContextLocationNotificationTriggerArriving);

    setLocationAddress(context, NS("1 Main St"));
    // Storing a point must leave the address in place, which the next line confirms.
    setLocation(context, make<CLLocation>(48.5, 2.25));
    EXPECT_EQ(text(locationAddress(context)), "1 Main St");
    EXPECT_EQ(location(context)->coordinate().longitude, 2.25);
}

TEST_F(TQMContextLocationAwarenessTest, TriggerUsesTheLowBitsKeepsTheOthersAndAnnouncesOnlyATrigger) {
    Ref<NSObject> observer = make<NSObject>();
    // The callback counts in a member of the fixture, so the observer has to be removed before the
    // test ends.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [this](NSNotification*) { ++triggerNotices; }, TQMContextLocationAwarenessSetTriggerNotification,
        nullptr);
    // Each row gives the flags before, the trigger read from them, the trigger set, the flags
    // after and the notices posted. With 3 both bits are set and arriving wins; 7 with trigger 0
    // keeps bit 2 and leaves 4 without a notice; absent flags count as 0.
    const struct {
        std::optional<uint32_t> flags;
        NSInteger read;
        NSInteger set;
        uint32_t stored;
        int notices;
    } cases[] = {
        {3, 1, 2, 2, 1}, {2, 2, 0, 0, 0}, {4, 0, 1, 5, 1}, {5, 1, 2, 6, 1}, {7, 1, 0, 4, 0}, {{}, 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        TQMContext* context = contextObject("flags");
        if (c.flags)
            context->setValue_forKey(NSNumber::numberWithUnsignedInt(*c.flags), TQMNotificationFlagsKey);
        EXPECT_EQ(locationNotificationTrigger(context), c.read);
        // Reset just before the setter, so the count belongs to that one call.
        triggerNotices = 0;
        setLocationNotificationTrigger(context, c.set);
        EXPECT_EQ(cast<NSNumber>(context->valueForKey(TQMNotificationFlagsKey))->unsignedIntValue(), c.stored);
        EXPECT_EQ(triggerNotices, c.notices);
    }
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST_F(TQMContextLocationAwarenessTest, ValuesFromOtherDevicesThatAreNoPlaceOrNoRadiusAreIgnored) {
    // Each row spoils one coordinate and leaves the other valid, so either alone must be enough to
    // reject the place.
    const struct {
        double latitude, longitude;
    } noPlace[] = {{NaN, 2}, {1, NaN}, {Infinity, 2}, {90.5, 2}, {-91, 2}, {1, 180.5}, {1, -Infinity}};
    for (const auto& c : noPlace) {
        TQMContext* context = place("bad", nullptr, c.latitude, c.longitude);
        EXPECT_FALSE(location(context)) << c.latitude << " " << c.longitude;
        EXPECT_FALSE(isFixedLocationType(context));
        // The latitude is present, so the type is still exact; without a location there is no
        // value, and the type stands alone.
        EXPECT_EQ(text(fullLocationDescription(context)), "exact location");
    }
    // The limits themselves are valid: -90 and 180 still make a place.
    EXPECT_TRUE(location(place("edge", nullptr, -90, 180)));

    // 0.3 kilometres gives 300 metres, the result expected wherever the context's own radius is
    // missing, 0, negative or not finite.
    TQPreference::preferenceForKey(NS("NearbyAlertDistance"))->setObjectValue(number(0.3));
    const struct {
        std::optional<double> radius;
        double metres;
    } radii[] = {{{}, 300}, {0, 300}, {-1, 300}, {NaN, 300}, {Infinity, 300}, {0.45, 450}};
    for (const auto& c : radii) {
        TQMContext* context = contextObject("radius");
        if (c.radius)
            context->setValue_forKey(number(*c.radius), TQMRadiusKey);
        // The tolerance absorbs rounding in the conversion to metres; -99 marks the row without a
        // radius in a failure message.
        EXPECT_NEAR(ContextNotificationRadiusInMeters(context), c.metres, 1e-6) << c.radius.value_or(-99);
    }
}

}  // namespace
}  // namespace tqm_test
