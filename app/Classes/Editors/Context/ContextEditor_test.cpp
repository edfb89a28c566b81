/*
 * Drives the context editor through its public actions and delegate callbacks, then reads back the
 * button texts, the popovers and the model. The fixture replaces the shared gazetteer with one
 * holding a single known place, so an address lookup has a fixed answer, and it restores the
 * preferences a test has changed. Location events wait until a test runs them, which lets the row
 * be checked both before and after an address arrives. Each test sets up its context and settles
 * the model before opening the editor, and dismisses the editor at the end.
 */
#include "app/Classes/Editors/Context/ContextEditor.h"

#include <gtest/gtest.h>

#include "app/Classes/Editors/OptionPickerController.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/NearbyFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/ChangedPreferences.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

class ContextEditorTest : public vorn_test::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        CLGazetteer::setShared(gazetteer.get());
    }
    // Undone in the reverse order of the setup: the shared gazetteer and the preferences are put
    // back while the base fixture is still standing.
    void TearDown() override {
        CLGazetteer::setShared(nullptr);
        preferences.restore();
        EditorFixture::TearDown();
    }
    void setPreference(NSString* key, NSObject* value) { preferences.set(key, value); }
    // Ends the event after presenting, so the tests that use this helper start from an editor
    // whose opening event is over. The returned reference keeps the editor alive for the rest of
    // the test.
    Ref<ContextEditor> present(TQMContext* edited) {
        Ref<ContextEditor> editor = ContextEditor::contextEditorWithContext(edited);
        editor->presentEditorAnimated(false);
        endEvent();
        return editor;
    }
    // A null string becomes "(none)", so a missing text can be compared like any other and shows
    // up readably in a failed check.
    static std::string text(NSString* string) { return string ? string->UTF8String() : "(none)"; }
    static std::string locationValue(ContextEditor* editor) {
        return text(editor->contextLocationButton()->valueTitleForState(UIControlStateNormal).get());
    }
    static std::string detail(ContextEditor* editor) {
        return text(editor->contextLocationButton()->detailTextForState(UIControlStateNormal).get());
    }
    // Counts in steps of NearbyStep north of the fixture's base point, with the longitude
    // unchanged. at(1) therefore falls on the gazetteer's Corner Shop, entered at 1, 0, while
    // at(60) is far enough away for the lookup to find nothing.
    static Ref<CLLocation> at(double north) {
        return make<CLLocation>(vorn_test::NearbyLatitude + north * vorn_test::NearbyStep, vorn_test::NearbyLongitude);
    }

    // Declared before the tests touch the location service; two of them switch region monitoring
    // on through it so that the reminder line can appear.
    vorn_test::FreshLocationService fresh;
    Ref<CLGazetteer> gazetteer = vorn_test::gazetteerOf({{"Corner Shop", 1, 0, "2 Rue Vieille", "bakery"}});
    vorn_test::ChangedPreferences preferences;
};

TEST_F(ContextEditorTest, AnExactPlaceShowsItsDescriptionUntilItsAddressIsFound) {
    setPreference(NS("EnableNearbyAlerts"), tqm_test::no());
    TQMContext* office = contextObject("Office");
    setLocation(office, at(1).get());
    settle();
    Ref<ContextEditor> editor = ContextEditor::contextEditorWithContext(office);
    // Presented directly rather than through present(), which would also end the event; the
    // description has to be read before the pending location events bring the address.
    editor->presentEditorAnimated(false);
    EXPECT_EQ(locationValue(editor.get()), text(fullLocationDescription(office).get()));
    EXPECT_EQ(detail(editor.get()), "(none)") << "no detail line with location reminders off";
    vorn_test::runPendingLocationEvents();
    EXPECT_EQ(locationValue(editor.get()), "address: 2 Rue Vieille, Paris 75004");

    // The model is changed first and the callback is then made by hand, as the location editor
    // would do after a change. The controller passed is null, so the callback has to manage
    // without it.
    setLocation(office, at(60).get());
    editor->contextLocationController_didChangeLocation_forContext(nullptr, at(60).get(), office);
    EXPECT_EQ(editor->geocodedAddress(), nullptr) << "a new place drops the address found for the old one";
    EXPECT_EQ(locationValue(editor.get()), text(fullLocationDescription(office).get()));
    vorn_test::runPendingLocationEvents();
    EXPECT_EQ(locationValue(editor.get()), text(fullLocationDescription(office).get()))
        << "nothing found near the new place: the description stays";
    editor->dismissEditorAnimated(false);
}

TEST_F(ContextEditorTest, TheStatusIsChosenInAPickerAndTheDetailLineNamesTheTrigger) {
    setPreference(NS("EnableNearbyAlerts"), tqm_test::yes());
    fresh.service().setRegionMonitoringAvailable(true);
    // The stored value "inactive" is what the editor shows as "On Hold", and it is the entry at
    // index 1 of the picker.
    TQMContext* errands = contextObject("Errands", {{TQMStatusKey, NS("inactive")}});
    setLocation(errands, at(1).get());
    setLocationNotificationTrigger(errands, TQMContextLocationNotificationTriggerLeaving);
    settle();
    Ref<ContextEditor> editor = present(errands);
    EXPECT_EQ(text(editor->currentContextStatusString().get()), "On Hold");
    EXPECT_EQ(detail(editor.get()), "notification: when leaving");

    editor->showContextStatusPopover(editor->contextStatusButton());
    auto* picker = cast<OptionPickerController>(editor->contextStatusPopover()->contentViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->selectedItemIndex(), 1);
    // Selecting the row and sending the action are two separate steps here: the index is set on
    // the picker, and changeContextStatus() then reads it from there.
    picker->setSelectedItemIndex(2);
    editor->changeContextStatus(picker);
    EXPECT_EQ(text(cast<NSString>(errands->valueForKey(TQMStatusKey)).get()), "dropped");
    EXPECT_EQ(text(editor->currentContextStatusString().get()), "Dropped");
    EXPECT_EQ(editor->contextStatusPopover(), nullptr);
    editor->dismissEditorAnimated(false);
    endEvent();
    // Read only after the editor is dismissed and the event ended, since the choice was made
    // inside the editor's undo group.
    EXPECT_EQ(text(undoManager()->undoActionName().get()), "Set Status");
}

TEST_F(ContextEditorTest, TheLocationEditorOpensLiveAndStaysOpenThroughARotation) {
    TQMContext* home = contextObject("Home");
    settle();
    Ref<ContextEditor> editor = present(home);
    editor->showContextLocationPopover(editor->contextLocationButton());
    UIPopoverController* popover = editor->contextLocationPopover();
    ASSERT_TRUE(popover);
    // The popover holds a navigation controller, so the location editor has to be fetched as its
    // top controller.
    auto* navigation = cast<UINavigationController>(popover->contentViewController());
    auto* location = cast<ContextLocationController>(navigation->topViewController());
    ASSERT_TRUE(location);
    EXPECT_TRUE(location->isLiveUpdating());
    EXPECT_TRUE(location->showsLocationNotificationControls());
    EXPECT_FALSE(editor->keyboardAnimationEnabled());

    editor->hideNonmodalPopovers(ItemEditorHidePopoversRotating);
    EXPECT_EQ(editor->contextLocationPopover(), popover) << "kept through the rotation";
    editor->didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
    EXPECT_TRUE(popover->isPopoverVisible()) << "and shown again at the location button";

    // Live updating means this choice reaches the context and the editor's row at once, with the
    // popover still open.
    location->useAlwaysAvailable(nullptr);
    EXPECT_EQ(locationType(home), TQMContextLocationTypeAlwaysHere);
    EXPECT_EQ(locationValue(editor.get()), text(fullLocationDescription(home).get())) << "the editor follows";

    editor->hideNonmodalPopovers(ItemEditorHidePopoversAnotherScreen);
    EXPECT_EQ(editor->contextLocationPopover(), nullptr);
    EXPECT_TRUE(editor->keyboardAnimationEnabled());
    editor->dismissEditorAnimated(false);
}

// Adds nothing to the fixture; it gives the picture test a suite name of its own, so it can be
// selected or left out separately.
class ContextEditorPictureTest : public ContextEditorTest {};

TEST_F(ContextEditorPictureTest, TheEditorShowsStatusPlaceAndTrigger) {
    // The preference, the region monitoring and the trigger are all set before the editor opens,
    // so that the picture includes the reminder line as well as the place.
    setPreference(NS("EnableNearbyAlerts"), tqm_test::yes());
    fresh.service().setRegionMonitoringAvailable(true);
    TQMContext* office = contextObject("Office", {{TQMNameKey, NS("Office")}});
    setLocation(office, at(1).get());
    setLocationAddress(office, NS("2 Rue Vieille, Paris"));
    setLocationNotificationTrigger(office, TQMContextLocationNotificationTriggerArriving);
    settle();
    Ref<ContextEditor> editor = present(office);
    host.advance(1);
    expectAppGolden("ContextEditor");
    editor->dismissEditorAnimated(false);
}

TEST_F(ContextEditorTest, TheApplicationOpensTheEditorOfAContextTheListsAskFor) {
    TQMContext* garden = contextObject("Garden");
    settle();
    // Sent by selector name to the application controller, so the test gets no editor back and
    // must look it up through currentItemEditor().
    sendMessage<void>(controller.get(), "presentEditorForObject:", static_cast<NSObject*>(garden));
    auto* editor = cast<ContextEditor>(ItemEditor::currentItemEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->context(), garden);
    // A second request, for another context, arrives while the first editor is open and must leave
    // that editor current.
    sendMessage<void>(controller.get(), "presentEditorForObject:", static_cast<NSObject*>(contextObject("Shed")));
    EXPECT_EQ(ItemEditor::currentItemEditor(), editor) << "one editor at a time";
    editor->dismissEditorAnimated(false);
}

}  // namespace
