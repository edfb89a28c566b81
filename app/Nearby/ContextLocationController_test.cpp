/*
 * Drives the location editor by calling its button actions and delegate callbacks directly, then
 * compares what reached the context with the caption, the undo name and the log kept by the
 * recording delegate. The fixture supplies a location service, a gazetteer for geocoding and
 * changed preferences, and undoes the shared ones after each test. A test fills a context first
 * and opens the editor on it second, because the editor reads the stored place when opened.
 * Answers from the location service and the geocoder arrive only when pending location events are
 * run, so checks made before that see the state while waiting.
 */
#include "app/Nearby/ContextLocationController.h"

#include <gtest/gtest.h>

#include "app/Nearby/ContextLocationSearchResultsController.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/NearbyFixture.h"
#include "app/TestSupport/ShownAlert.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/ChangedPreferences.h"
#include "model/CLLocation+LocationAwareness.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

using vorn_test::NearbyLatitude;
using vorn_test::NearbyLongitude;
using vorn_test::NearbyStep;

// Logs callbacks as words in the order they come, so one comparison checks both how many there
// were and their sequence. The log is never cleared within a test.
class RecordingLocationDelegate : public ContextLocationControllerDelegate {
public:
    void contextLocationController_didChangeLocation_forContext(ContextLocationController*, CLLocation* location,
                                                                TQMContext*) override {
        // Only the presence of a location is logged; a test that cares about the coordinates reads
        // them from the context.
        changes.push_back(location ? "located" : "no location");
    }
    void contextLocationControllerNavigateToNearbyMapController_droppingPinForContext(ContextLocationController*,
                                                                                     TQMContext*) override {
        changes.push_back("map");
    }
    // With the default of false a pin goes to the map without a question, as for a delegate that
    // does not answer.
    bool contextLocationControllerShouldPromptBeforeDroppingPin(ContextLocationController*) override { return prompts; }
    std::vector<std::string> changes;
    bool prompts = false;
};

// The editor keeps a plain pointer to the recorder, so the recorder is declared before it and
// outlives it.
class ContextLocationControllerTest : public vorn_test::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Access is granted by default; a test of refusal changes the status itself after opening
        // the editor.
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        // The shared gazetteer is global state, which TearDown must clear again so that the next
        // test does not geocode with these places.
        CLGazetteer::setShared(gazetteer.get());
    }
    void TearDown() override {
        // Null when a test never called open(). The view has to leave the application's window
        // before the controllers are released.
        if (navigation)
            navigation->view()->removeFromSuperview();
        editor = nullptr;
        navigation = nullptr;
        CLGazetteer::setShared(nullptr);
        preferences.restore();
        EditorFixture::TearDown();
    }
    // Goes through the preferences member so that TearDown's restore() puts the old value back.
    void setPreference(NSString* key, NSObject* value) { preferences.set(key, value); }
    // A place the given number of steps north of the base point at the same longitude: at(2) has
    // latitude NearbyLatitude + 2 * NearbyStep. Tests tell places apart by latitude alone.
    static Ref<CLLocation> at(double north) {
        return make<CLLocation>(NearbyLatitude + north * NearbyStep, NearbyLongitude);
    }
    // The editor of the context, live, in a navigation controller of the popover's size.
    ContextLocationController* open(TQMContext* edited) {
        editor = make<ContextLocationController>(ContextLocationControllerShowsNotificationControls);
        // Without live updating, choices would stay in the working state and the tests' checks of
        // the context would fail.
        editor->setLiveUpdating(true);
        editor->setDelegate(&recorder);
        editor->setContext(edited);
        navigation = make<UINavigationController>(editor.get());
        // As wide as PopoverWidth, and 44 points higher than PopoverHeightWithNotifications.
        navigation->view()->setFrame(CGRectMake(0, 0, 320, 444));
        // Over the application's own window, which the fixture's pictures show.
        application->keyWindow()->addSubview(navigation->view());
        // The view is put into the window by hand, not presented, so its appearance is announced
        // by hand too.
        navigation->viewWillAppear(false);
        render();
        // The pointer is valid until the next open() or TearDown, since the fixture's reference is
        // replaced there.
        return editor.get();
    }
    // The caption as "type | value", with a null part written as empty. A label taken out of the
    // view gives "(hidden)", which is thus distinct from a shown but empty caption, " | ".
    std::string caption() const {
        ContextLocationValueLabel* label = editor->valueView();
        if (!label->superview())
            return "(hidden)";
        return std::string(label->type() ? label->type()->UTF8String() : "") + " | " +
               (label->value() ? label->value()->UTF8String() : "");
    }
    // The name of the changes made since the last call, as one finished undo step.
    std::string undoName() {
        // Pending changes are processed first so that they fall into the group about to be closed.
        // A new group is opened at the end, so the caller must have begun one before the first
        // call and must end one after the last.
        context()->processPendingChanges();
        undoManager()->endUndoGrouping();
        std::string name = undoManager()->undoActionName()->UTF8String();
        undoManager()->beginUndoGrouping();
        return name;
    }
    // Turns null into an empty string, so a missing value fails a comparison instead of crashing.
    static std::string text(NSString* string) { return string ? string->UTF8String() : ""; }

    vorn_test::FreshLocationService fresh;
    // One shop, one step north of the base point. A contact's address at "2 Rue Vieille" is
    // therefore expected to geocode to at(1).
    Ref<CLGazetteer> gazetteer = vorn_test::gazetteerOf({{"Corner Shop", 1, 0, "2 Rue Vieille", "bakery"}});
    RecordingLocationDelegate recorder;
    Ref<ContextLocationController> editor;
    Ref<UINavigationController> navigation;
    vorn_test::ChangedPreferences preferences;
};

// Each case has its own context, so no place is left over from the case before.
TEST_F(ContextLocationControllerTest, TheCaptionShowsTheStoredPlaceOfEachType) {
    const struct {
        const char* name;
        std::function<void(TQMContext*)> place;
        const char* caption;
    } cases[] = {
        {"Exact", [](TQMContext* c) { setLocation(c, at(50).get()); }, ""},
        {"Address", [](TQMContext* c) {
             // The location goes in before the address, and the caption is expected to show the
             // address rather than the coordinates.
             setLocation(c, at(0).get());
             setLocationAddress(c, NS("1 Main St"));
         },
         "address | 1 Main St"},
        {"Contact", [](TQMContext* c) {
             setLocation(c, at(0).get());
             setLocationContact_withAddress(c, NS("Anna Smith"), NS("2 Rue Vieille, Paris 75004"));
         },
         "Anna Smith | 2 Rue Vieille, Paris 75004"},
        {"Search", [](TQMContext* c) { setLocationSearch(c, NS("bakery")); }, "search | bakery"},
        {"Always", [](TQMContext* c) { setLocationAlwaysHere(c); }, "always consider this context nearby | "},
        {"None", [](TQMContext*) {}, " | "},
    };
    for (const auto& c : cases) {
        TQMContext* edited = contextObject(c.name);
        c.place(edited);
        open(edited);
        // The exact place's caption is its formatted coordinates, computed here with the same
        // function instead of being spelled out in the table.
        const std::string expected = std::string(c.name) == "Exact"
                                         ? " | " + text(latitudeLongitudeString(at(50).get()).get())
                                         : c.caption;
        EXPECT_EQ(caption(), expected) << c.name;
        // The next open() replaces the navigation controller and TearDown removes only the last
        // one, so each view is taken out here.
        navigation->view()->removeFromSuperview();
    }
}

TEST_F(ContextLocationControllerTest, EachChoiceIsWrittenAtOnceUnderItsOwnUndoName) {
    // The preference is in kilometres and the editor's radius in metres: 0.5 becomes 500.
    setPreference(NS("NearbyAlertDistance"), NSNumber::numberWithDouble(0.5));
    TQMContext* edited = contextObject("Shop");
    setLocationSearch(edited, NS("bakery"));
    settle();
    open(edited);
    // The group that undoName() will close; the one it opens in turn is ended on the test's last
    // line.
    undoManager()->beginUndoGrouping();
    EXPECT_FLOAT_EQ(editor->radius(), 500) << "no radius of its own: the preference, in metres";

    // The pick repeats the stored search, to separate what is written from what is merely named.
    editor->contextLocationSearchController_didPickLocationType_value_position(nullptr, TQMContextLocationTypeSearch,
                                                                               NS("bakery"), nullptr);
    EXPECT_EQ(text(locationSearchString(edited).get()), "bakery");
    EXPECT_EQ(undoName(), "Set Location") << "the same search writes no place but is still named";
    // Stored in kilometres again: the editor's 500 metres come back as 0.5.
    EXPECT_FLOAT_EQ(cast<NSNumber>(edited->valueForKey(TQMRadiusKey))->floatValue(), 0.5f)
        << "the radius in use becomes the context's own";

    editor->useAlwaysAvailable(nullptr);
    EXPECT_EQ(locationType(edited), TQMContextLocationTypeAlwaysHere);
    editor->useNone(nullptr);
    EXPECT_EQ(locationType(edited), TQMContextLocationTypeNone);
    // Both choices fall into one undo group, and the name set last is the one it keeps.
    EXPECT_EQ(undoName(), "Delete Location");
    editor->contextLocationSearchController_didPickLocationType_value_position(nullptr, TQMContextLocationTypeAddress,
                                                                               NS("9 Rue Neuve"), at(2).get());
    EXPECT_EQ(text(locationAddress(edited).get()), "9 Rue Neuve");
    EXPECT_NEAR(location(edited)->coordinate().latitude, at(2)->coordinate().latitude, 1e-6);
    // One entry per choice: the search was picked without a position, always here and none have no
    // location, and only the address came with one.
    EXPECT_EQ(recorder.changes, (std::vector<std::string>{"no location", "no location", "no location", "located"}));
    undoManager()->endUndoGrouping();
}

TEST_F(ContextLocationControllerTest, TheCurrentLocationTakesFixesUntilOneIsAccurateEnough) {
    TQMContext* edited = contextObject("Here");
    settle();
    open(edited);
    editor->useCurrentLocation(nullptr);
    EXPECT_TRUE(editor->isRequestingCurrentLocation());
    // There is no place to show until a first fix arrives.
    EXPECT_EQ(caption(), "(hidden)");
    EXPECT_TRUE(editor->currentLocationButton()->isSelected());

    CLLocationManager* manager = editor->locationManager();
    auto fixes = [](CLLocation* fix) { return NSArray::arrayWithObjects({id(fix)}); };
    // The third argument is the horizontal accuracy; a negative one means the coordinate is
    // invalid.
    editor->locationManager_didUpdateLocations(manager,
                                               fixes(make<CLLocation>(at(3)->coordinate(), 0, -1, -1, 999.0).get()).get());
    EXPECT_EQ(locationType(edited), TQMContextLocationTypeNone) << "a fix of unknown accuracy is ignored";
    // 500 metres is coarser than the 100 of CurrentLocationAccuracy, so the fix is written but the
    // request goes on.
    editor->locationManager_didUpdateLocations(manager,
                                               fixes(make<CLLocation>(at(3)->coordinate(), 0, 500, -1, 1000.0).get()).get());
    EXPECT_EQ(locationType(edited), TQMContextLocationTypeExact) << "a coarse fix is kept";
    EXPECT_TRUE(manager->isUpdatingLocation()) << "and a better one awaited";
    // 50 metres is within the 100 asked for and ends the request. This fix goes through the
    // service and reaches the editor by way of the manager, not by a direct call, so the events
    // must be run.
    fresh.service().deliverLocation(make<CLLocation>(at(1)->coordinate(), 0, 50, -1, 1001.0));
    vorn_test::runPendingLocationEvents();
    EXPECT_FALSE(manager->isUpdatingLocation());
    EXPECT_NEAR(location(edited)->coordinate().latitude, at(1)->coordinate().latitude, 1e-9);

    editor->useCurrentLocation(nullptr);
    editor->useAlwaysAvailable(nullptr);
    // The fix is accurate and newer than the earlier ones, so only the other choice made meanwhile
    // can be the reason for dropping it.
    editor->locationManager_didUpdateLocations(manager,
                                               fixes(make<CLLocation>(at(5)->coordinate(), 0, 10, -1, 1002.0).get()).get());
    EXPECT_EQ(locationType(edited), TQMContextLocationTypeAlwaysHere) << "a late fix after another choice is dropped";
    EXPECT_FALSE(manager->isUpdatingLocation());
}

TEST_F(ContextLocationControllerTest, AFailedRequestOrContactGeocodingKeepsTheStoredPlaceAndShowsTheError) {
    TQMContext* edited = contextObject("Kept");
    setLocation(edited, at(2).get());
    // The last check expects nothing to undo, so the setup's own write has to be settled before
    // the editor opens.
    settle();
    open(edited);
    // Refused only after opening, so the failure comes from the request itself.
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusDenied);
    editor->useCurrentLocation(nullptr);
    vorn_test::runPendingLocationEvents();
    host.advance(0.5);
    EXPECT_NEAR(location(edited)->coordinate().latitude, at(2)->coordinate().latitude, 1e-9)
        << "the context keeps its place";
    EXPECT_EQ(editor->locationType(), TQMContextLocationTypeExact) << "the working place is the stored one again";
    UIAlertView* alert = vorn_test::shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(text(alert->title()).find("could not determine your current location"), std::string::npos);
    // Closed without animation so that no alert stays up after the test.
    alert->dismissWithClickedButtonIndex_animated(0, false);
    EXPECT_FALSE(undoManager()->canUndo()) << "nothing was written";
}

// The row count follows from the place and the trigger: a fixed place with a location has the
// trigger row, and a trigger other than 0 adds the distance row. A place without a location has
// neither. With reminders off the warning takes the place of the rows.
TEST_F(ContextLocationControllerTest, NotificationRowsShowForFixedPlacesWithALocationOnly) {
    setPreference(NS("EnableNearbyAlerts"), tqm_test::yes());
    fresh.service().setRegionMonitoringAvailable(true);
    const struct {
        const char* name;
        std::function<void(TQMContext*)> place;
        NSInteger trigger;
        bool remindersOn;
        NSInteger rows;
        bool warning;
    } cases[] = {
        {"exact, no trigger", [](TQMContext* c) { setLocation(c, at(0).get()); }, 0, true, 1, false},
        {"exact, arriving", [](TQMContext* c) { setLocation(c, at(0).get()); }, 1, true, 2, false},
        {"search", [](TQMContext* c) { setLocationSearch(c, NS("bakery")); }, 1, true, 0, false},
        {"address without location", [](TQMContext* c) { setLocationAddress(c, NS("1 Main St")); }, 1, true, 0, false},
        {"reminders off", [](TQMContext* c) { setLocation(c, at(0).get()); }, 2, false, 0, true},
    };
    for (const auto& c : cases) {
        // Set before open(), like the trigger, so the editor starts from the case's full state.
        setPreference(NS("EnableNearbyAlerts"), c.remindersOn ? tqm_test::yes() : tqm_test::no());
        TQMContext* edited = contextObject(c.name);
        c.place(edited);
        setLocationNotificationTrigger(edited, c.trigger);
        open(edited);
        EXPECT_EQ(editor->numberOfNotificationRows(), c.rows) << c.name;
        EXPECT_EQ(editor->isShowingDisabledAlertsWarning(), c.warning) << c.name;
        // The flag and the label's actual presence in the view are checked separately, so they
        // cannot drift apart.
        EXPECT_EQ(editor->nearbyAlertsDisabledWarningLabel()->superview() != nullptr, c.warning) << c.name;
        navigation->view()->removeFromSuperview();
    }
}

TEST_F(ContextLocationControllerTest, AContactsAddressIsGeocodedBeforeItIsStored) {
    TQMContext* edited = contextObject("Anna");
    settle();
    open(edited);
    Ref<ABAddressBook> book = ABAddressBook::addressBookWithVCardText(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Anna;;;\r\nFN:Anna Smith\r\n"
        "ADR;TYPE=HOME:;;2 Rue Vieille;Paris;;75004;France\r\nEND:VCARD\r\n");
    ABRecord* anna = book->people()[0].get();
    Ref<NSObject> addresses = ABRecordCopyValue(anna, kABPersonAddressProperty);
    // The picker reports an address by its identifier within the multi-value, not by index, so the
    // identifier is read from the record.
    const ABMultiValueIdentifier first = cast<ABMultiValue>(addresses.get())->entries()[0].identifier;
    // False tells the people picker not to carry out its own default action for the address, as
    // the editor handles the choice.
    EXPECT_FALSE(editor->peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
        nullptr, anna, kABPersonAddressProperty, first));
    EXPECT_EQ(locationType(edited), TQMContextLocationTypeNone) << "nothing is stored before the geocoding answers";
    // Delivers the geocoder's answer, upon which the contact is written together with its
    // location.
    vorn_test::runPendingLocationEvents();
    EXPECT_EQ(caption(), "Anna Smith | 2 Rue Vieille, Paris 75004");
    EXPECT_EQ(locationType(edited), TQMContextLocationTypeContact);
    // Name and address are stored together in one labelled string, while the caption shows them as
    // separate parts.
    EXPECT_EQ(text(cast<NSString>(edited->valueForKey(TQMLocationNameKey)).get()),
              "Contact: Anna Smith Address: 2 Rue Vieille, Paris 75004");
    EXPECT_NEAR(location(edited)->coordinate().latitude, at(1)->coordinate().latitude, 1e-6);
}

TEST_F(ContextLocationControllerTest, DroppingAPinAsksFirstWhenTheDelegateWantsAPrompt) {
    TQMContext* edited = contextObject("Pin");
    settle();
    recorder.prompts = true;
    open(edited);
    // The button is selected at once, before the question is answered, so a cancel has to put the
    // selection back.
    editor->usePin(nullptr);
    EXPECT_TRUE(recorder.changes.empty()) << "the sheet asks first";
    EXPECT_TRUE(editor->pinButton()->isSelected());
    // The answers are given to the editor's handler directly with a sheet built here; the tag
    // marks it as the pin question.
    Ref<UIActionSheet> sheet = make<UIActionSheet>(nullptr, nullptr, NS("Cancel"), nullptr,
                                                   NSArray::arrayWithObjects({id(NS("Go to Map"))}).get());
    sheet->setTag(ContextLocationController::DropPinActionSheetTag);
    editor->actionSheet_clickedButtonAtIndex(sheet.get(), sheet->cancelButtonIndex());
    EXPECT_TRUE(recorder.changes.empty());
    // The context has no place, so the working type is none and its button is selected again.
    EXPECT_TRUE(editor->noneButton()->isSelected()) << "cancelling shows the working type again";
    editor->actionSheet_clickedButtonAtIndex(sheet.get(), sheet->firstOtherButtonIndex());
    EXPECT_EQ(recorder.changes, std::vector<std::string>{"map"});
    EXPECT_EQ(locationType(edited), TQMContextLocationTypeNone) << "the map writes the pin's place, not the editor";
}

// Adds nothing to the fixture; its own suite name lets the picture test be run or filtered
// separately.
class ContextLocationControllerPictureTest : public ContextLocationControllerTest {};

TEST_F(ContextLocationControllerPictureTest, TheTypeButtonsStandInThreeColumnsOverTheCaptionAndRows) {
    setPreference(NS("EnableNearbyAlerts"), tqm_test::yes());
    fresh.service().setRegionMonitoringAvailable(true);
    TQMContext* edited = contextObject("Office");
    // A location and a trigger are both needed for the two notification rows to appear in the
    // picture; the address gives the caption its text.
    setLocation(edited, at(0).get());
    setLocationAddress(edited, NS("1 Main St, Paris"));
    setLocationNotificationTrigger(edited, TQMContextLocationNotificationTriggerArriving);
    open(edited);
    expectAppGolden("ContextLocationController");
}

}  // namespace
