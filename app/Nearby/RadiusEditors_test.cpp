/*
 * Checks the slider's conversion between track position and metres, then the two editors of a
 * location alert: one with a map and slider, one with a segmented control. The fixture puts an
 * editor into a navigation controller in the window, and the tests drive it by setting a control's
 * value and calling its action method by hand. What an editor tells its delegate lands as text in
 * a shared recorder, so a test can check both the content and the moment of a report.
 */
#include <gtest/gtest.h>

#include "app/Nearby/ContextLocationNotificationRadiusController.h"
#include "app/Nearby/ContextLocationNotificationRegionSizeController.h"
#include "app/Nearby/RadiusOverlayView.h"
#include "app/TestSupport/AppFixture.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationController.h"

// Stands in for whoever owns the help screen and counts how often the help action reaches it.
class TestRegionSizeHelpTarget : public NSObject {
    VORN_DECLARE_CLASS(TestRegionSizeHelpTarget)
public:
    void showHelp(NSObject*) { ++shown; }
    int shown = 0;
};

VORN_DEFINE_CLASS(TestRegionSizeHelpTarget, NSObject)

namespace {

// The action is given to the editor as the string "showHelp:", so the method has to be registered
// under that name before a test runs. The constant exists for this side effect at start-up, hence
// maybe_unused.
[[maybe_unused]] const bool helpTargetRegistered =
    registerMethod<&TestRegionSizeHelpTarget::showHelp>(TestRegionSizeHelpTarget::classObject(), "showHelp:");

// A mid-latitude place, where even the 40 km region used below stays far from the poles.
constexpr double Latitude = 48.85, Longitude = 2.35;

// Takes the reports of both editors into one list, in order of arrival. The prefix tells them
// apart.
class RecordingRadiusEditor : public LocationNotificationRadiusEditorDelegate {
public:
    void locationNotificationRadiusEditor_didChangeRadius(ContextLocationNotificationRadiusController*,
                                                          float metres) override {
        // The cast drops the fraction, so a radius of 2000.0005 left by float rounding is still
        // recorded as "radius 2000".
        reports.push_back("radius " + std::to_string(int(metres)));
    }
    void locationNotificationRegionSizeEditor_didChangeRegionSize(ContextLocationNotificationRegionSizeController*,
                                                                  NSInteger size) override {
        reports.push_back("size " + std::to_string(size));
    }
    std::vector<std::string> reports;
};

TEST(RadiusSlider, MapsItsHalvesTo200MetresTo1KilometreAnd1To10Kilometres) {
    // Both ends, the joint at 0.5 and the middle of each half. For example 0.75 is halfway through
    // the upper half: 1000 + 0.25 * 2 * 9000 = 5500.
    const struct {
        float value;
        float metres;
    } cases[] = {{0, 200}, {0.25f, 600}, {0.5f, 1000}, {0.75f, 5500}, {1, 10000}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(RadiusSlider::metersFromSliderValue(c.value), c.metres) << c.value;
        EXPECT_FLOAT_EQ(RadiusSlider::sliderValueFromMeters(c.metres), c.value) << c.metres;
    }
    // Values between the table's points go through float metres and back, so they are compared
    // with a small tolerance.
    for (float value = 0; value <= 1; value += 0.01f)
        EXPECT_NEAR(RadiusSlider::sliderValueFromMeters(RadiusSlider::metersFromSliderValue(value)), value, 1e-6);
}

class RadiusEditorTest : public vorn_test::AppFixture {
protected:
    // Shows a fresh editor in a 320 by 480 window area and renders it, so that its map has a
    // region to measure. Each call replaces the navigation member. A test that opens several
    // editors takes the old view out of the window first.
    Ref<ContextLocationNotificationRadiusController> editorAt(double latitude, float radius, NSInteger trigger = 1) {
        auto place = make<MKPointAnnotation>(CLLocationCoordinate2DMake(latitude, Longitude), NS("Home"));
        auto editor = make<ContextLocationNotificationRadiusController>(place.get(), &recorder, radius);
        editor->setLocationNotificationTrigger(trigger);
        navigation = make<UINavigationController>(editor.get());
        navigation->view()->setFrame(CGRectMake(0, 0, 320, 480));
        window->addSubview(navigation->view());
        navigation->viewWillAppear(false);
        render();
        return editor;
    }
    // The metres the map shows across its narrower side.
    static double shownMetres(ContextLocationNotificationRadiusController* editor) {
        // A degree of longitude covers less ground than one of latitude away from the equator, so
        // both sides are measured as distances between opposite edges through the centre, and the
        // smaller one counts.
        const MKCoordinateRegion region = editor->mapView()->region();
        const double north = CLLocation(region.center.latitude + region.span.latitudeDelta / 2, region.center.longitude)
                                 .distanceFromLocation(make<CLLocation>(region.center.latitude - region.span.latitudeDelta / 2,
                                                                        region.center.longitude)
                                                           .get());
        const double east =
            CLLocation(region.center.latitude, region.center.longitude - region.span.longitudeDelta / 2)
                .distanceFromLocation(
                    make<CLLocation>(region.center.latitude, region.center.longitude + region.span.longitudeDelta / 2).get());
        return std::min(north, east);
    }
    void slideTo(ContextLocationNotificationRadiusController* editor, float metres) {
        // The value is set first because the action reads it from the slider. The second that
        // follows lets a change of region settle before it is measured.
        editor->slider()->setValue(RadiusSlider::sliderValueFromMeters(metres));
        editor->changeNotificationRadius(editor->slider());
        host.advance(1);
    }

    // Editors are handed the recorder's address. Declared before navigation, it is destroyed after
    // it.
    RecordingRadiusEditor recorder;
    Ref<UINavigationController> navigation;
};

TEST_F(RadiusEditorTest, TheMapShowsFiveRadiiAcrossButNeverLessThan1500Metres) {
    // Five radii of 100 m would be 500 m, so the minimum of 1500 applies. 300 m is the radius at
    // which both rules agree, and 4000 m gives 20000.
    const struct {
        float radius;
        double across;
    } cases[] = {{100, 1500}, {300, 1500}, {1000, 5000}, {4000, 20000}};
    for (const auto& c : cases) {
        Ref<ContextLocationNotificationRadiusController> editor = editorAt(Latitude, c.radius);
        EXPECT_NEAR(shownMetres(editor.get()), c.across, c.across * 0.01) << c.radius;
        navigation->view()->removeFromSuperview();
    }
}

TEST_F(RadiusEditorTest, TheMapFollowsTheSliderOnlyWhenTheCircleOutgrowsOrShrinksBelowItsView) {
    // Each step starts from the view the previous one left, so the order of the slides matters.
    // The start is 5 * 8000 = 40000 m across.
    Ref<ContextLocationNotificationRadiusController> editor = editorAt(Latitude, 8000);
    const double first = shownMetres(editor.get());
    EXPECT_NEAR(first, 40000, 400);
    slideTo(editor.get(), 9000);
    EXPECT_NEAR(shownMetres(editor.get()), first, 1) << "18 km of circle fit 1.5 times in 40 km: the map stays";

    // At 9900 the circle is 19.8 km wide, still under two thirds of 40 km. Back at 8000 it is 16
    // km, above the quarter of 10 km, so neither step moves the map.
    slideTo(editor.get(), 9900);
    slideTo(editor.get(), 8000);
    EXPECT_NEAR(shownMetres(editor.get()), first, 1) << "shrinking, but not below a quarter of the view";
    slideTo(editor.get(), 1000);
    EXPECT_NEAR(shownMetres(editor.get()), 3000, 30) << "2 km of circle is less than a quarter: three radii across";
    // A circle of 1200 m is more than a quarter of the 3000 m on show, so here the rule for small
    // circles decides, not the one for shrinking.
    slideTo(editor.get(), 600);
    EXPECT_NEAR(shownMetres(editor.get()), 1500, 15) << "a circle of at most 1500 m shows 1500 m";
    slideTo(editor.get(), 2000);
    EXPECT_NEAR(shownMetres(editor.get()), 6000, 60) << "growing past two thirds of the view zooms out";

    // Five slides have passed without a report. Leaving the screen sends a single one, with the
    // last radius.
    EXPECT_TRUE(recorder.reports.empty()) << "slider steps are not reported";
    navigation->viewWillDisappear(false);
    EXPECT_EQ(recorder.reports, std::vector<std::string>{"radius 2000"});
}

TEST_F(RadiusEditorTest, ARegionTheMapCannotShowFallsBackToTheWorld) {
    // The second region would reach 89.99 + 0.1 = 90.09 degrees, past the pole. The others have a
    // centre that is not a number and a negative span.
    const struct {
        MKCoordinateRegion region;
        bool showable;
    } cases[] = {
        {MKCoordinateRegionMakeWithDistance(CLLocationCoordinate2DMake(Latitude, Longitude), 1500, 1500), true},
        {MKCoordinateRegionMake(CLLocationCoordinate2DMake(89.99, 0), MKCoordinateSpanMake(0.2, 0.2)), false},
        {MKCoordinateRegionMake(CLLocationCoordinate2DMake(NAN, 0), MKCoordinateSpanMake(0.2, 0.2)), false},
        {MKCoordinateRegionMake(CLLocationCoordinate2DMake(0, 0), MKCoordinateSpanMake(-1, 1)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContextLocationNotificationRadiusController::isShowableRegion(c.region), c.showable);
    // Five radii are 50 km, roughly 0.45 degrees of latitude, which from 89.99 would again pass
    // the pole.
    Ref<ContextLocationNotificationRadiusController> editor = editorAt(89.99, 10000);
    EXPECT_GT(editor->mapView()->region().span.latitudeDelta, 150) << "the whole world";
}

// An empty subclass gives the picture comparisons a suite name of their own, by which they can be
// run or left out.
class RadiusEditorPictureTest : public RadiusEditorTest {};

TEST_F(RadiusEditorPictureTest, ChevronsPointInwardsForArrivingAndOutwardsForLeaving) {
    for (NSInteger trigger : {TQMContextLocationNotificationTriggerArriving, TQMContextLocationNotificationTriggerLeaving}) {
        Ref<ContextLocationNotificationRadiusController> editor = editorAt(Latitude, 500, trigger);
        expectAppGolden(trigger == TQMContextLocationNotificationTriggerArriving ? "RadiusEditor-Arriving"
                                                                                : "RadiusEditor-Leaving");
        // Without this the first editor's view would still be in the window when the second
        // picture is taken.
        navigation->view()->removeFromSuperview();
    }
}

// Unlike the radius editor, this one reports as soon as a size is chosen, without waiting for the
// screen to go.
TEST_F(RadiusEditorTest, TheRegionSizeEditorReportsEachSizeAtOnceAndItsRowOpensTheHelp) {
    auto help = make<TestRegionSizeHelpTarget>();
    auto editor = make<ContextLocationNotificationRegionSizeController>(&recorder, 1, CGSizeMake(320, 400));
    editor->setHelpText(NS("Location reminders have limitations."));
    editor->setHelpButtonTarget(help.get());
    editor->setHelpButtonAction("showHelp:");
    navigation = make<UINavigationController>(editor.get());
    navigation->view()->setFrame(CGRectMake(0, 0, 320, 400));
    window->addSubview(navigation->view());
    navigation->viewWillAppear(false);
    render();
    // The size passed to the constructor has to show as the selected segment before it is changed.
    EXPECT_EQ(editor->regionSizeSegmentedControl()->selectedSegmentIndex(), 1);
    editor->regionSizeSegmentedControl()->setSelectedSegmentIndex(2);
    editor->regionSizeSelected(editor->regionSizeSegmentedControl());
    EXPECT_EQ(recorder.reports, std::vector<std::string>{"size 2"});
    editor->tableView_didSelectRowAtIndexPath(editor->tableView(), indexPathForRow_inSection(0, 0).get());
    EXPECT_EQ(help->shown, 1);
}

}  // namespace
