// The nearby map and list in the launched application with an open database: which contexts get
// pins and rows and in what order, the region the map shows, its modes, the bubbles, the popovers
// and the giving of places to contexts.
#include "app/Nearby/NearbyMapController.h"

#include <gtest/gtest.h>

#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Nearby/CandidateContext.h"
#include "app/Nearby/ActionableInstructionView.h"
#include "app/Nearby/CandidateLocationPopoverController.h"
#include "app/Nearby/EditingContextTargetPosition.h"
#include "app/Nearby/InstructionView.h"
#include "app/Nearby/NearContextPopoverController.h"
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"
#include "app/Nearby/NearbyContextController.h"
#include "app/Nearby/NearbyPreferences.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/NearbyFixture.h"
#include "app/TestSupport/ShownAlert.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "foundation/TestSupport/ChangedPreferences.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

namespace {

using vorn_test::NearbyLatitude;
using vorn_test::NearbyLongitude;
using vorn_test::NearbyStep;

// A null string reads as "", so a missing title and an empty one compare equal in the expectations
// below.
std::string text(NSString* string) { return string ? string->UTF8String() : ""; }

// Runs the map controller inside the launched application of EditorFixture. A test builds contexts
// with placed() and action(), opens the map with openMap(), and compares what pins(), rows() and
// bubble() read back. Preferences have to go through setPreference(), which records them so that
// TearDown can restore them. The map is held both here and by the content controller, and TearDown
// lets go of both.
class NearbyMapTest : public vorn_test::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Granted before any map exists. A test about refused access sets its own status before it
        // calls openMap().
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        // Handed over as a plain pointer to what the gazetteer member owns, which is why TearDown
        // clears it before the members are destroyed.
        CLGazetteer::setShared(gazetteer.get());
        // Starts from unset values, so neither a stored mode, a stored region nor a distance limit
        // decides what a test sees.
        for (NSString* key : {NearbyShowListKey, LastMapRegionKey, NearbyDistanceLimitKey})
            setPreference(key, nullptr);
    }
    void TearDown() override {
        // Takes the map off the screen while the database and the gazetteer are still there. A
        // test that never opened a map leaves this null and skips the step.
        if (map)
            controller->contentViewController()->setRootViewController_animated(make<UIViewController>().get(), false);
        map = nullptr;
        // Lets work that was scheduled with a short delay run out before the gazetteer, the
        // preferences and the application are taken away.
        host.advance(1);
        CLGazetteer::setShared(nullptr);
        preferences.restore();
        EditorFixture::TearDown();
    }
    void setPreference(NSString* key, NSObject* value) { preferences.set(key, value); }
    // Offsets are counted in steps that are added to the degrees of the centre. Tests that think
    // in metres divide by 111, so 10000 / 111.0, about 90.1 steps, stands for roughly ten
    // kilometres north.
    static Ref<CLLocation> at(double north, double east = 0) {
        return make<CLLocation>(NearbyLatitude + north * NearbyStep, NearbyLongitude + east * NearbyStep);
    }
    // A context with an exact place steps north of the centre (none for a negative count).
    TQMContext* placed(const char* name, double north, int rank = 0, TQMContext* parent = nullptr) {
        // The parent key is left out altogether when there is no parent, rather than being set to
        // null.
        TQMContext* made = parent ? contextObject(name, {{TQMRankKey, NSNumber::numberWithInt(rank)}, {TQMParentKey, parent}})
                                  : contextObject(name, {{TQMRankKey, NSNumber::numberWithInt(rank)}});
        // Zero is a real place, the centre itself; a negative count is what leaves the context
        // without one.
        if (north >= 0)
            setLocation(made, at(north).get());
        return made;
    }
    // The inbox flag and the active flag are written directly, so the task counts as something to
    // do without a project being built around it. A context without such a task is idle for these
    // tests.
    TQMTask* action(const char* name, TQMContext* in) {
        return task(name, {{TQMContextKey, in},
                           {TQMInInboxKey, tqm_test::yes()},
                           {TQMEffectiveContainingProjectInfoActiveKey, tqm_test::yes()}});
    }
    // The map at the content root, then the device's position steps north of the centre and the
    // manager's report a second later.
    NearbyMapController* openMap(double north = 0) {
        // The contexts and tasks made so far are settled first, so the new map finds them when it
        // is put on the screen.
        settle();
        map = make<NearbyMapController>();
        map->initWithArchiveDictionary(nullptr);
        controller->contentViewController()->setRootViewController_animated(map.get(), false);
        render();
        // A negative count opens the map without a position report. Tests use that when the report
        // would move the region, or when the lack of a position is the point.
        if (north >= 0)
            deliver(north);
        return map.get();
    }
    // Reports a fix with an accuracy of 10 m and an invalid altitude (a vertical accuracy of -1).
    // The time grows by one second per call, from 1001 on, so a later report is never older than
    // the one before it.
    void deliver(double north) {
        fresh.service().deliverLocation(make<CLLocation>(at(north)->coordinate(), 0, 10, -1, clockTime += 1));
        vorn_test::runPendingLocationEvents();
        // Goes just past the second after which the manager passes the report on; reading pins or
        // rows earlier would show the state before it.
        host.advance(1.1);
    }
    // Keeps the order of the annotations array, so comparing the result checks the sorting as well
    // as the choice of pins.
    std::vector<std::string> pins() const {
        std::vector<std::string> names;
        for (Ref<NSArray> all = map->nearContextAnnotations(); const id& annotation : *all)
            names.push_back(text(cast<NearContext>(annotation.get())->title().get()));
        return names;
    }
    // Reads the list controller's objects by their name key, in list order. It asks the controller
    // and not the table, so it does not prove that a row is on the screen.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (Ref<NSArray> all = map->listController()->currentTopLevelObjects(); const id& object : *all)
            names.push_back(text(cast<NSString>(object->valueForKey(TQMNameKey)).get()));
        return names;
    }
    // A bubble view that exists but has been taken off the map counts as no bubble. An expected ""
    // therefore means that nothing is shown.
    std::string bubble() const {
        InstructionView* shown = map->instructionView();
        return shown && shown->superview() ? text(shown->instruction()) : "";
    }

    vorn_test::FreshLocationService fresh;
    // Neither the name nor the address of Corner Shop contains "bakery"; the last field is what
    // lets a search for that word find both places.
    Ref<CLGazetteer> gazetteer = vorn_test::gazetteerOf({{"Corner Shop", 1, 0, "2 Rue Vieille", "bakery"},
                                                          {"Far Bakery", 2, 0, "9 Rue Neuve", "bakery"}});
    // Set by openMap(), or by a test that takes the map from the content controller. Unless it is
    // set, TearDown leaves the content root alone.
    Ref<NearbyMapController> map;
    vorn_test::ChangedPreferences preferences;
    double clockTime = 1000;
};

// The ranks run against the distances: Far has rank 1 at 30 steps and Near rank 2 at 3 steps, so
// an order by rank would fail here.
TEST_F(NearbyMapTest, PinsMarkContextsWithAPlaceOfTheirOwnAndSomethingToDoNearestFirst) {
    action("a", placed("Far", 30, 1));
    action("b", placed("Near", 3, 2));
    placed("Idle", 2, 3);
    TQMContext* errands = placed("Errands", 10, 4);
    // Hardware has the action but no place, while Errands has the place but no action of its own.
    // The pin is therefore Errands, and in the list the row is Hardware, at the 10 steps of its
    // parent.
    action("c", placed("Hardware", -1, 0, errands));
    TQMContext* always = placed("Anywhere", -1, 5);
    setLocationAlwaysHere(always);
    action("d", always);
    openMap();
    EXPECT_EQ(pins(), (std::vector<std::string>{"Near", "Errands", "Far"}))
        << "an idle context has no pin, a context whose subcontext without a place has actions has one, and "
           "'always here' is never on the map";
    EXPECT_EQ(bubble(), "");

    map->showList(nullptr);
    // The rows are read after a fresh report from the same position, once the list is the mode in
    // use.
    deliver(0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Anywhere", "Near", "Hardware", "Far"}))
        << "'always here' first, then by distance, a subcontext sharing its parent's place after the parent's place";
}

// Both contexts lie one step away and have rank 7, so neither distance nor rank can tell them
// apart and some further fixed rule has to decide.
TEST_F(NearbyMapTest, ContextsAtTheSamePlaceKeepOneOrderWhicheverWayTheyAreFound) {
    TQMContext* first = placed("First", 1, 7);
    TQMContext* second = placed("Second", 1, 7);
    action("a", first);
    action("b", second);
    settle();
    Ref<NearContext> a = NearContext::nearContextWithContext_delegate(first, nullptr);
    Ref<NearContext> b = NearContext::nearContextWithContext_delegate(second, nullptr);
    for (NearContext* nearContext : {a.get(), b.get()}) {
        // The start has to be set before the place is looked up, because the distance is measured
        // from it. The same start for both gives the tie that the test needs.
        nearContext->setStartLocation(at(0).get());
        nearContext->findLocation();
    }
    Ref<NSArray> found = NearContextsInDisplayOrder(NSArray::arrayWithObjects({id(a.get()), id(b.get())}).get());
    Ref<NSArray> foundReversed = NearContextsInDisplayOrder(NSArray::arrayWithObjects({id(b.get()), id(a.get())}).get());
    // Arrays are equal when they hold equal objects in the same order, so this fails if the sort
    // merely kept the order it was given.
    EXPECT_TRUE(found->isEqual(foundReversed.get()));
}

TEST_F(NearbyMapTest, AStoredRegionThatIsNoRegionFallsBackToTheDefault) {
    const double nan = std::nan("");
    // The first two are accepted, and the whole world sits exactly on the limit with spans of 180
    // and 360 degrees. Each later case spoils one number of an otherwise good region: a centre
    // that is NaN or out of range, or a span that is infinite, negative, zero or, at 400, too
    // wide.
    const struct {
        const char* name;
        MKCoordinateRegion region;
        bool valid;
    } cases[] = {
        {"ordinary", {{48.85, 2.35}, {0.1, 0.1}}, true},
        {"whole world", {{0, 0}, {180, 360}}, true},
        {"not a number", {{nan, 2.35}, {0.1, 0.1}}, false},
        {"infinite span", {{48.85, 2.35}, {INFINITY, 0.1}}, false},
        {"latitude beyond the pole", {{95, 2.35}, {0.1, 0.1}}, false},
        {"longitude beyond the date line", {{48, 200}, {0.1, 0.1}}, false},
        {"negative span", {{48.85, 2.35}, {-0.1, 0.1}}, false},
        {"empty span", {{48.85, 2.35}, {0, 0.1}}, false},
        {"oversized span", {{48.85, 2.35}, {0.1, 400}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearbyMapRegionIsValid(c.region), c.valid) << c.name;

    // A latitude of 95 cannot be a centre, so the map has to ignore the whole entry, including the
    // usable longitude of 2.35.
    Ref<NSMutableDictionary> stored = NSMutableDictionary::dictionary();
    stored->setObject_forKey(NSNumber::numberWithDouble(95).get(), NS("latitude"));
    stored->setObject_forKey(NSNumber::numberWithDouble(2.35).get(), NS("longitude"));
    setPreference(LastMapRegionKey, stored.get());
    // Opened without a position report, because centring on the device would hide which region the
    // map started with.
    openMap(-1);
    const CLLocationCoordinate2D centre = map->mapView()->centerCoordinate();
    EXPECT_NEAR(centre.latitude, 47.649, 1e-6);
    EXPECT_NEAR(centre.longitude, -122.377, 1e-6);
}

TEST_F(NearbyMapTest, TheRegionSavedOnDisappearingComesBackNextTime) {
    openMap(-1);
    map->mapView()->setRegion(MKCoordinateRegionMake({48.85, 2.35}, {0.05, 0.05}));
    // Read back instead of reusing the numbers set above: a map view may adjust a region to the
    // shape of its bounds, and the adjusted one is what has to return.
    const MKCoordinateRegion shown = map->mapView()->region();
    // Another root controller makes the map disappear, which is the moment the region is saved.
    controller->contentViewController()->setRootViewController_animated(make<UIViewController>().get(), false);
    // Gives up the fixture's hold on the first map, so the region has to come from the preference
    // and not from a surviving controller.
    map = nullptr;
    openMap(-1);
    EXPECT_NEAR(map->mapView()->centerCoordinate().latitude, shown.center.latitude, 1e-6);
    EXPECT_NEAR(map->mapView()->region().span.latitudeDelta, shown.span.latitudeDelta, 1e-6);
}

TEST_F(NearbyMapTest, TheRegionShowsThePinsWithinAHundredKilometres) {
    // The span is 2.4 times the reference distance, with the reference held to at least 2000 m:
    // 1999 and -1 both give 2.4 * 2000 = 4800, and 10000 gives 24000.
    const struct {
        CLLocationDistance reference;
        CLLocationDistance span;
    } spans[] = {{-1, 4800}, {0, 4800}, {1999, 4800}, {2000, 4800}, {10000, 24000}, {100000, 240000}};
    for (const auto& c : spans)
        EXPECT_DOUBLE_EQ(NearbyMapRegionSpanForReferenceDistance(c.reference), c.span) << c.reference;

    // About 90 steps against about 1351, on either side of the hundred kilometre bound.
    action("a", placed("Ten", 10000 / 111.0, 1));
    action("b", placed("Far", 150000 / 111.0, 2));
    openMap();
    host.advance(1.5);
    // Uses the distance the nearest pin measured, since 111 m to a step is a rounded figure. With
    // about 10 km the spans come to about 24 km.
    const MKCoordinateRegion expected = MKCoordinateRegionMakeWithDistance(
        at(0)->coordinate(), 2.4 * cast<NearContext>(map->nearContextAnnotations()->objectAtIndex(0))->distance(),
        2.4 * cast<NearContext>(map->nearContextAnnotations()->objectAtIndex(0))->distance());
    EXPECT_NEAR(map->storedRegion().span.latitudeDelta, expected.span.latitudeDelta, 1e-9)
        << "the pin 150 km away ends the walk; the one 10 km away sets the spans";
    EXPECT_NEAR(map->storedRegion().center.latitude, NearbyLatitude, 1e-9);
}

TEST_F(NearbyMapTest, PinsBeyondTheDistanceLimitComeWithNoActionsNearby) {
    action("a", placed("Far", 30, 1));
    // Half a kilometre, while Far is 30 steps or about 3.3 km away. The limit empties the list and
    // brings up the bubble, but it does not take the pin off the map.
    setPreference(NearbyDistanceLimitKey, NSNumber::numberWithFloat(0.5).get());
    openMap();
    EXPECT_EQ(pins(), (std::vector<std::string>{"Far"}));
    EXPECT_EQ(bubble(), "No available actions nearby.");
    map->showList(nullptr);
    EXPECT_TRUE(rows().empty());
}

TEST_F(NearbyMapTest, WithoutAnyPlaceTheMapSaysHowToGiveOne) {
    // Home has something to do but no place, so there is nothing to pin, and the bubble is about
    // places rather than about actions.
    action("a", contextObject("Home"));
    openMap();
    EXPECT_EQ(bubble(), text(NearbyNoLocationsText));
    EXPECT_TRUE(map->instructionView()->isFeatured());
}

TEST_F(NearbyMapTest, DeniedAccessExplainsItselfAndDisablesThePinButton) {
    // Replaces the status from SetUp and has to come before openMap(), so that the map meets the
    // refusal when it starts looking for the position.
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusDenied);
    openMap(-1);
    vorn_test::runPendingLocationEvents();
    host.advance(0.1);
    EXPECT_EQ(bubble(), text(NearbyDeniedText));
    EXPECT_FALSE(map->toolbarOutlets().pinButton->isEnabled());
}

TEST_F(NearbyMapTest, ADeviceWithoutAPositionSaysSoOnTheMap) {
    // Access stays granted here; it is the position itself that cannot be found, which has a text
    // of its own.
    fresh.service().setPositionAvailable(false);
    openMap(-1);
    vorn_test::runPendingLocationEvents();
    host.advance(0.1);
    EXPECT_EQ(bubble(), text(NearbyLocationFailedText));
    EXPECT_TRUE(map->instructionView()->isFeatured());
}

TEST_F(NearbyMapTest, APlaceSearchShowsWhatItFoundOrSaysThatItFoundNothing) {
    openMap();
    const struct {
        const char* text;
        std::vector<std::string> titles;
        const char* bubble;
    } cases[] = {
        {"bakery", {"Corner Shop", "Far Bakery"}, ""},
        {"Elm Street 1, Qxyzzy", {}, "No results found for Elm Street 1, Qxyzzy"},
    };
    // Both searches run on the same map, so the second also checks that the places found by the
    // first are gone.
    for (const auto& c : cases) {
        UISearchBar* searchBar = map->toolbarOutlets().searchBar.get();
        searchBar->setText(NSString::stringWithUTF8String(c.text).get());
        // Calls the search bar's delegate method directly, as pressing the search button would,
        // after the text has been filled in.
        map->searchBarSearchButtonClicked(searchBar);
        host.advance(0.1);
        std::vector<std::string> titles;
        for (const id& place : *map->candidateLocations())
            titles.push_back(text(cast<CandidateContext>(place.get())->title().get()));
        EXPECT_EQ(titles, c.titles) << c.text;
        EXPECT_EQ(bubble(), c.bubble) << c.text;
    }
}

TEST_F(NearbyMapTest, TheModeFollowsAndWritesTheShowListPreference) {
    setPreference(NearbyShowListKey, NSNumber::numberWithBool(true).get());
    openMap(-1);
    // This local hides the fixture's member of the same name. It reads the shared preferences, so
    // the checks below see what the map itself wrote.
    TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
    EXPECT_TRUE(map->isShowingList());
    EXPECT_EQ(map->outlineController(), map->listController());
    EXPECT_TRUE(map->showsEditButton());
    map->showMap(nullptr);
    EXPECT_FALSE(preferences->boolForKey(NearbyShowListKey));
    // With the map showing there is no outline for the shell to act on; the list controller is
    // handed out in list mode.
    EXPECT_EQ(map->outlineController(), nullptr);
    EXPECT_TRUE(map->mapButton()->isSelected());
    map->showList(nullptr);
    EXPECT_TRUE(preferences->boolForKey(NearbyShowListKey));
    EXPECT_TRUE(map->listButton()->isSelected());
}

TEST_F(NearbyMapTest, TheListKeepsToTheDistanceLimitExceptForTheContextShownAlone) {
    // About 360 steps, or 40 km, which lies between the two limits tried below: 50 lists it and 30
    // does not. Shelf has no place and shares this distance.
    TQMContext* far = placed("Forty", 40000 / 111.0, 1);
    action("a", far);
    TQMContext* sub = placed("Shelf", -1, 0, far);
    action("b", sub);
    const struct {
        float limit;
        std::vector<std::string> listed;
    } cases[] = {{50, {"Forty", "Shelf"}}, {30, {}}};
    openMap();
    for (const auto& c : cases) {
        // The limit changes while the map is open, and the rows are read after the list has been
        // asked for and a new report has come in.
        setPreference(NearbyDistanceLimitKey, NSNumber::numberWithFloat(c.limit).get());
        map->showList(nullptr);
        deliver(0);
        EXPECT_EQ(rows(), c.listed) << c.limit;
    }
    // The limit is still 30 and the list is empty, yet the pin is there to be taken.
    Ref<NearContext> alone = cast<NearContext>(map->nearContextAnnotations()->objectAtIndex(0));
    map->showListWithTopLevelObject(alone.get());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Forty"})) << "alone beyond the limit, without its subcontexts";
}

TEST_F(NearbyMapTest, APinDroppedFromTheContextEditorGivesTheContextAnExactPlaceWithOneTap) {
    action("a", placed("Near", 1, 1));
    TQMContext* office = contextObject("Office");
    openMap();
    map->navigateDroppingPinForContext(nullptr, office);
    auto* pin = cast<EditingContextTargetPosition>(map->targetPosition());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(text(pin->title().get()), "Assign Location for Office");
    EXPECT_TRUE(map->isEditing());
    EXPECT_TRUE(pins().empty()) << "context pins leave the map while places are assigned";
    // Copied now, because assigning the place takes the pin off the map and its pointer should not
    // be used afterwards.
    const CLLocationCoordinate2D at = pin->coordinate();
    // Gives the map time to make the pin's view, which the call below needs.
    host.advance(0.5);
    MKAnnotationView* view = map->mapView()->viewForAnnotation(pin);
    ASSERT_NE(view, nullptr);
    // Stands for the tap on the bubble's button. This one call stores the place, ends editing and
    // clears the target position.
    map->mapView_annotationView_calloutAccessoryControlTapped(map->mapView(), view, nullptr);
    EXPECT_EQ(locationType(office), TQMContextLocationTypeExact);
    EXPECT_NEAR(location(office)->coordinate().latitude, at.latitude, 1e-9);
    EXPECT_NEAR(location(office)->coordinate().longitude, at.longitude, 1e-9);
    EXPECT_FALSE(map->isEditing());
    EXPECT_EQ(map->targetPosition(), nullptr);
    host.advance(1.1);
    EXPECT_EQ(pins(), (std::vector<std::string>{"Near", "Office"}))
        << "a context without actions that got its place here keeps its pin across refreshes";
}

TEST_F(NearbyMapTest, AFoundPlaceAssignedAsASearchStoresTheSearchText) {
    TQMContext* bakery = contextObject("Bread");
    action("a", bakery);
    openMap();
    // No search is run. The text is set by hand, an empty result is reported as finished, and the
    // found place is then added as an annotation.
    map->setLastMapsSearchString(NS("bakery"));
    map->candidateSearch_didFindPlacemarks_boundingRegion(nullptr, NSArray::array().get(), map->mapView()->region());
    Ref<CandidateContext> place = make<CandidateContext>(NS("Corner Shop"), NS("2 Rue Vieille"), at(1)->coordinate());
    map->setEditing_animated(true, false);
    map->mapView()->addAnnotation(place.get());
    map->setSelectedCandidateLocation(place.get());
    map->_positionCalloutForSelectedAnnotation();
    CandidateLocationPopoverController* popover = map->candidatePopoverController();
    ASSERT_NE(popover, nullptr);
    UITableView* table = popover->assignLocationTypeController()->tableView();
    EXPECT_EQ(text(popover->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(0, 0).get())
                       ->detailTextLabel()
                       ->text()),
              "bakery");
    // The first row chooses to store the search rather than the spot. The choice is kept as
    // location type 5 until a context is picked.
    popover->tableView_didSelectRowAtIndexPath(table, indexPathForRow_inSection(0, 0).get());
    EXPECT_EQ(text(popover->contextPickerController()->title()), "Nearest \"bakery\"");
    EXPECT_EQ(map->locationType(), 5);
    // Writing this key stands for picking the context. It carries out the assignment and keeps no
    // value: the key reads null afterwards and the location type is back to 0.
    map->setValue_forKey(bakery, NS("assignCandidateLocationToContext"));
    EXPECT_EQ(text(cast<NSString>(bakery->valueForKey(NS("locationName"))).get()), "Search: bakery");
    EXPECT_EQ(map->locationType(), 0);
    EXPECT_EQ(map->valueForKey(NS("assignCandidateLocationToContext")), nullptr);
}

TEST_F(NearbyMapTest, AContextPopoverShowsTheBubblesCountsAndComesBackWithTheSameRows) {
    action("a", placed("Near", 1, 1));
    openMap();
    // Held by a reference of its own, so the pin outlives any refresh that replaces the
    // annotations.
    Ref<NearContext> nearContext = cast<NearContext>(map->nearContextAnnotations()->objectAtIndex(0));
    map->setSelectedCandidateLocation(nearContext.get());
    map->_positionCalloutForSelectedAnnotation();
    NearContextPopoverController* popover = map->nearPopoverController();
    ASSERT_NE(popover, nullptr);
    UITableViewController* rowsShown = popover->inspectContextController();
    UITableView* table = rowsShown->tableView();
    EXPECT_EQ(text(popover->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(0, 0).get())
                       ->detailTextLabel()
                       ->text()),
              text(nearContext->subtitle().get()));
    // Presents the popover a second time for the same selection; the rows controller has to be the
    // very same object, not an equal one.
    map->_positionCalloutForSelectedAnnotation();
    EXPECT_EQ(popover->inspectContextController(), rowsShown) << "presented again, the rows are reused";
    EXPECT_TRUE(CGSizeEqualToSize(popover->popoverController()->popoverContentSize(), popover->rowsPopoverSize()));

    popover->dismissPopoverAnimated(false);
    // Even without animation the map lets go a little later, so time has to pass first. The
    // popover pointer is not used after this.
    host.advance(0.3);
    EXPECT_EQ(map->nearPopoverController(), nullptr) << "the map lets go of the popover once it went";
    EXPECT_EQ(map->selectedCandidateLocation(), nullptr);
}

TEST_F(NearbyMapTest, TheDevicesPositionOpensStraightOnTheContextPicker) {
    openMap();
    // The device's own position has no choice between kinds of place, so the picker is there at
    // once without a row being tapped first.
    map->setSelectedCandidateLocation(map->mapView()->userLocation());
    map->_positionCalloutForSelectedAnnotation();
    CandidateLocationPopoverController* popover = map->candidatePopoverController();
    ASSERT_NE(popover, nullptr);
    ToOneRelationshipController* picker = popover->contextPickerController();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(text(picker->title()), "Assign Context");
    EXPECT_EQ(text(picker->relationshipKey()), "userLocationContext");
}

TEST_F(NearbyMapTest, PansLeaveRoomForThePopovers) {
    openMap(-1);
    const CGRect bounds = map->mapView()->bounds();
    // The expected numbers keep 180 points to the left and right edges: 100 + 80 = 180, and 400
    // needs no shift. Downwards they are 280 less y, rounded up, plus 5: 280 - 500 + 5 = -215, and
    // 280 - 10.5 = 269.5 becomes 270 and then 275.
    const struct {
        CGPoint point;
        CGPoint context;
    } contextCases[] = {
        {{100, 500}, {80, -215}},
        {{400, 280}, {0, 5}},
        {{bounds.size.width - 100, 10.5}, {-80, 275}},
    };
    for (const auto& c : contextCases) {
        const CGPoint offset = map->contextPanOffsetForPoint(c.point);
        EXPECT_DOUBLE_EQ(offset.x, c.context.x) << c.point.x;
        EXPECT_DOUBLE_EQ(offset.y, c.context.y) << c.point.y;
    }
    const CGFloat middle = CGRectGetMidX(bounds);
    // A point 25 right of the middle gets 25 more, which puts it 50 away, while one 26 left of it
    // is already far enough and stays.
    const struct {
        CGPoint point;
        CGFloat dx;
    } placeCases[] = {{{middle + 25, 100}, 25}, {{middle - 26, 100}, 0}};
    for (const auto& c : placeCases) {
        const CGPoint offset = map->placePanOffsetForPoint(c.point);
        EXPECT_DOUBLE_EQ(offset.x, c.dx);
        // Depends on the height of the map. For a height of 964 it would be (964 - 264) / 2 = 350,
        // less 100 is 250, plus 5 is 255.
        EXPECT_DOUBLE_EQ(offset.y, std::ceil((bounds.size.height - 264) / 2 - 100) + 5);
    }
}

}  // namespace

namespace {

// The map with its bubble pins, a context's popover open on one of them, upright and then on its
// side (the popover hides for the turn and comes back at the pin's new place); and a found
// place's popover with its two rows.
TEST_F(NearbyMapTest, PinsAndPopoversInBothOrientations) {
    action("a", placed("Office", 4, 1));
    action("b", placed("Hardware store", 8, 2));
    action("c", placed("Bakery", 1, 3));
    openMap();
    host.advance(1.5);
    Ref<NearContext> office;
    // Looked up by title, because the order is by distance and Bakery at one step comes before
    // Office at four.
    for (Ref<NSArray> all = map->nearContextAnnotations(); const id& annotation : *all)
        if (text(cast<NearContext>(annotation.get())->title().get()) == "Office")
            office = cast<NearContext>(annotation.get());
    ASSERT_TRUE(office);
    // Selects through the map view, so the popover opens by way of the selection and not by a
    // direct call as in the tests above.
    map->mapView()->selectAnnotation_animated(office.get(), false);
    host.advance(1);
    ASSERT_NE(map->nearPopoverController(), nullptr);
    expectAppGolden("nearby_map_popover_portrait");

    run("rotate landscape-left\nadvance 1");
    ASSERT_NE(map->nearPopoverController(), nullptr) << "the popover came back after the turn";
    EXPECT_TRUE(map->nearPopoverController()->popoverController()->isPopoverVisible());
    expectAppGolden("nearby_map_popover_landscape");

    map->nearPopoverController()->dismissPopoverAnimated(false);
    // The context's popover has to be gone before the found place is selected.
    host.advance(0.5);
    // Set before the popover opens, since one of its rows shows the search text.
    map->setLastMapsSearchString(NS("bakery"));
    map->setEditing_animated(true, false);
    Ref<CandidateContext> place = make<CandidateContext>(NS("Corner Shop"), NS("2 Rue Vieille, 75004 Paris"), at(1)->coordinate());
    map->mapView()->addAnnotation(place.get());
    map->mapView()->selectAnnotation_animated(place.get(), false);
    host.advance(1);
    ASSERT_NE(map->candidatePopoverController(), nullptr);
    expectAppGolden("nearby_map_place_popover_landscape");
}

// The map's bubbles turned on their side with the map: the featured one at the top (no context
// has a place), the plain one at the bottom (the only place is beyond the distance limit), and
// the offer to search again, which takes the plain one's place once the map is panned away. The
// first two were shown upright and placed again by the turn; the offer is shown on its side.
TEST_F(NearbyMapTest, BubblesTurnWithTheMapIntoLandscape) {
    action("a", contextObject("Home"));
    openMap();
    ASSERT_TRUE(map->instructionView()->isFeatured());
    run("rotate landscape-left\nadvance 1");
    expectAppGolden("nearby_map_featured_bubble_landscape");

    // Back upright first, so that the second bubble too is laid out in portrait and then placed
    // again by the turn.
    run("rotate portrait\nadvance 1");
    action("b", placed("Far", 30, 1));
    setPreference(NearbyDistanceLimitKey, NSNumber::numberWithFloat(0.5).get());
    // Puts a second map at the root, which starts with the new context and the limit of half a
    // kilometre.
    openMap();
    ASSERT_EQ(bubble(), text(NearbyNoActionsText));
    run("rotate landscape-left\nadvance 1");
    expectAppGolden("nearby_map_plain_bubble_landscape");

    map->setLastMapsSearchString(NS("bakery"));
    // 400 steps is about 44 km north, well away from the reported position. The offer also needs
    // the search text set above, because that is what would be searched again.
    map->mapView()->setCenterCoordinate(at(400, 400)->coordinate());
    host.advance(0.5);
    ActionableInstructionView* offer = map->actionableInstructionView();
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(offer->superview(), nullptr) << "the map away from the position offers to search there";
    // bubble() reads the plain instruction view; the offer is a separate view and does not count
    // here.
    EXPECT_EQ(bubble(), "") << "the plain bubble gave way";
    expectAppGolden("nearby_map_search_again_bubble_landscape");
}

}  // namespace

namespace {

// The shell's two ways in: a location alert's context brings the map up (or keeps the one on top),
// and the context editor's pin button puts a new map at the root and drops a pin bound to the
// context a second later.
TEST_F(NearbyMapTest, TheShellOpensTheMapAndDropsAPinForAContext) {
    TQMContext* office = contextObject("Office");
    settle();
    controller->displayMapControllerAndSelectPinForContext(office);
    auto* shown = cast<NearbyMapController>(controller->contentViewController()->topViewController());
    ASSERT_NE(shown, nullptr);
    // Kept in the fixture so that TearDown can take it down. It also keeps the first map alive, so
    // the new one below cannot turn up at the same address and spoil the comparison.
    map = shown;
    controller->displayMapControllerAndSelectPinForContext(office);
    EXPECT_EQ(controller->contentViewController()->topViewController(), map.get()) << "the map on top stays";

    controller->sidebarViewController()->displayMapControllerAndDropPinForContext(office);
    // Within this test the name hides the fixture's location service.
    auto* fresh = cast<NearbyMapController>(controller->contentViewController()->topViewController());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, map.get());
    map = fresh;
    // The pin is dropped a second after the map comes up, so looking for it at once would find
    // none.
    host.advance(1.1);
    auto* pin = cast<EditingContextTargetPosition>(map->targetPosition());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->context(), office);
    EXPECT_TRUE(map->isEditing());
}

// View on a location alert brings the map up with the alerting context's pin selected as soon as
// the pins are found; the next alert's View moves the selection on the map already on top.
TEST_F(NearbyMapTest, ViewOnALocationAlertShowsTheMapWithThatContextsPinSelected) {
    setPreference(NS("EnableNearbyAlerts"), tqm_test::yes());
    setPreference(NS("NearbyAlertSound"), NS(""));
    TQMContext* office = placed("Office", 1, 1);
    TQMContext* bakery = placed("Bakery", 3, 2);
    // Park has a place but neither a trigger nor an action, and so it is absent from the pins
    // expected below.
    placed("Park", 2, 3);
    for (TQMContext* alerting : {office, bakery})
        setLocationNotificationTrigger(alerting, TQMContextLocationNotificationTriggerArriving);
    action("Buy pens", office);
    action("Buy bread", bakery);
    settle();
    // In the foreground a crossing shows an alert rather than a notification.
    if (application->applicationState() != UIApplicationStateActive)
        application->becomeActive();
    host.advance(0);
    NearbyRegionMonitoringCoordinator* coordinator = controller->regionMonitorCoordinator();
    ASSERT_NE(coordinator, nullptr);
    // Reports the crossing straight to the coordinator and presses View, the button at index 1. It
    // returns false when no alert came up, because a fatal gtest assertion cannot be used in a
    // function that returns a value; the caller asserts instead.
    auto viewAlertOf = [&](TQMContext* arrived) {
        coordinator->locationManager_didEnterRegion(
            nullptr, NearbyRegionMonitoringCoordinator::_regionForContextMonitoring(arrived).get());
        UIAlertView* alert = vorn_test::shownAlert();
        if (!alert)
            return false;
        alert->dismissWithClickedButtonIndex_animated(1, false);
        host.advance(0.5);
        return true;
    };
    auto selectedPins = [&] {
        std::vector<std::string> names;
        // Annotations that are not context pins, such as the device's position, are passed over.
        for (Ref<NSArray> all = map->mapView()->selectedAnnotations(); const id& annotation : *all)
            if (auto* near = cast<NearContext>(annotation.get()))
                names.push_back(text(near->title().get()));
        return names;
    };

    ASSERT_TRUE(viewAlertOf(office));
    map = cast<NearbyMapController>(controller->contentViewController()->topViewController());
    ASSERT_NE(map, nullptr) << "View opens the map";
    // The pins are found once a position is known, so the selection asked for by the alert has to
    // wait until this report.
    deliver(0);
    EXPECT_EQ(pins(), (std::vector<std::string>{"Office", "Bakery"}));
    EXPECT_EQ(selectedPins(), std::vector<std::string>{"Office"});
    EXPECT_EQ(map->selectedContext(), office);

    // The pins are already there, so no new report is needed. The comparison below is with the
    // whole selection, so Office must have been deselected.
    ASSERT_TRUE(viewAlertOf(bakery));
    EXPECT_EQ(controller->contentViewController()->topViewController(), map.get()) << "the map on top stays";
    EXPECT_EQ(selectedPins(), std::vector<std::string>{"Bakery"});
}

}  // namespace
