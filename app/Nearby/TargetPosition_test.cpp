/*
 * Checks a pin's address lookup first and its dragging on a real map view afterwards. The lookup
 * tests let pending answers arrive with pass() and compare what the delegate saw. The dragging
 * tests send touches through the application fixture and compare the annotation's coordinate
 * before and after.
 */
#include "app/Nearby/TargetPosition.h"

#include <gtest/gtest.h>

#include "app/Nearby/DraggableAnnotationView.h"
#include "app/Nearby/EditingContextTargetPosition.h"
#include "app/TestSupport/NearbyFixture.h"
#include "platform/MapKit/MKMapView.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

// Notes the subtitle as it stands at the moment of each call, with "(none)" for a missing one, so
// the list shows both the number of calls and what the pin knew then.
class RecordingPositionDelegate : public TargetPositionDelegate {
public:
    void targetPositionDidGeoCode(TargetPosition* position) override {
        subtitles.push_back(position->subtitle() ? position->subtitle()->UTF8String() : "(none)");
    }
    std::vector<std::string> subtitles;
};

class TargetPositionTest : public vorn_test::NearbyStoreTest {};

TEST_F(TargetPositionTest, EveryMoveGeocodesTheNewCoordinateAndTellsTheDelegate) {
    RecordingPositionDelegate recorder;
    Ref<TargetPosition> pin = make<TargetPosition>();
    pin->setDelegate(&recorder);
    pin->setCoordinate(at(-4)->coordinate());
    // The second move comes before the first has been answered and has to silence it, so one entry
    // is expected, not two.
    pin->setCoordinate(at(1.1)->coordinate());
    EXPECT_EQ(text(pin->address().get()), "") << "the address is unknown until the geocoding answers";
    pass();
    EXPECT_EQ(recorder.subtitles, std::vector<std::string>{"2 Rue Vieille\nParis 75004"})
        << "only the latest move answers, with its lines kept";

    // Beginning a drag clears the subtitle and tells the delegate at once, which adds the first
    // "(none)". The lookup that finds nothing adds the second.
    pin->didBeginDragging();
    EXPECT_EQ(pin->subtitle(), nullptr);
    pin->setCoordinate(CLLocationCoordinate2DMake(-40, 100));
    pass();
    EXPECT_EQ(recorder.subtitles,
              (std::vector<std::string>{"2 Rue Vieille\nParis 75004", "(none)", "(none)"}))
        << "a drag and a place where nothing is found both tell the delegate";
    EXPECT_EQ(text(pin->title().get()), "Assign New Location");

    // A position made for a context has the general title until the context is set, and then names
    // it.
    Ref<EditingContextTargetPosition> forContext = make<EditingContextTargetPosition>();
    EXPECT_EQ(text(forContext->title().get()), "Assign New Location");
    forContext->setContext(contextObject("Garden", {{TQMNameKey, NS("Garden")}}));
    EXPECT_EQ(text(forContext->title().get()), "Assign Location for Garden");

    // The pin is released while its lookup is under way. The destructor cancels it, so the count
    // stays at the three calls from before.
    pin->setCoordinate(at(0)->coordinate());
    pin = nullptr;
    pass();
    EXPECT_EQ(recorder.subtitles.size(), 3u) << "a position that went answers nobody";
}

// Pins as the map shows them: draggable views for every annotation.
class DraggablePinDelegate : public MKMapViewDelegate {
public:
    // Pins that can and cannot be dragged get the same kind of view, so a difference in behaviour
    // comes from the annotation.
    Ref<MKAnnotationView> mapView_viewForAnnotation(MKMapView*, NSObject* annotation) override {
        return make<DraggableAnnotationView>(annotation, NS("pin"));
    }
};

// Puts a map with a small region around the test place into the window and turns finger movements
// into touch commands.
class DraggableAnnotationViewTest : public vorn_test::ApplicationFixture {
protected:
    DraggableAnnotationViewTest() {
        map->setDelegate(&pins);
        window->addSubview(map.get());
        map->setRegion(MKCoordinateRegionMake(CLLocationCoordinate2DMake(vorn_test::NearbyLatitude, vorn_test::NearbyLongitude),
                                              MKCoordinateSpanMake(0.02, 0.02)));
        render();
    }
    // The window still holds the map when the members are destroyed, so the map must let go of the
    // address of pins first.
    ~DraggableAnnotationViewTest() override { map->setDelegate(nullptr); }

    // A point 20 above the pin's foot, to touch its body and not its tip. It is in window
    // coordinates, as the touches are, and the map itself begins 20 points down in the window.
    CGPoint pinPoint(MKAnnotation* annotation) {
        const CGPoint foot = map->convertCoordinate_toPointToView(annotation->coordinate(), window.get());
        return CGPointMake(foot.x, foot.y - 20);
    }
    static std::string touchAt(const char* phase, CGPoint p) {
        return std::string("touch 1 ") + phase + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    // Down on the point, one move by the offset, and up there.
    void drag(CGPoint from, CGFloat dx, CGFloat dy) {
        const CGPoint to = CGPointMake(from.x + dx, from.y + dy);
        // All three phases are sent in one script with short pauses, and the longer pause at the
        // end gives the view time to finish the drop.
        run(touchAt("began", from) + "advance 0.05\n" + touchAt("moved", to) + "advance 0.05\n" + touchAt("ended", to) +
            "advance 0.3\n");
    }

    DraggablePinDelegate pins;
    Ref<MKMapView> map = make<MKMapView>(CGRectMake(0, 20, 768, 1004));
};

TEST_F(DraggableAnnotationViewTest, AFingerMovingMoreThanFivePointsDragsADraggablePinOnly) {
    const CLLocationCoordinate2D start = CLLocationCoordinate2DMake(vorn_test::NearbyLatitude, vorn_test::NearbyLongitude);
    Ref<TargetPosition> target = make<TargetPosition>();
    target->setCoordinate(start);
    // A quarter of the region's span further north, so that a touch meant for one pin does not
    // land on the other.
    Ref<MKPointAnnotation> fixed = make<MKPointAnnotation>(CLLocationCoordinate2DMake(vorn_test::NearbyLatitude + 0.005,
                                                                                      vorn_test::NearbyLongitude),
                                                           NS("Fixed"));
    map->addAnnotation(target.get());
    map->addAnnotation(fixed.get());
    render();
    // The cases run one after another on the same two pins. In the first the finger travels about
    // 7.1 points diagonally but 5 along each axis, and still counts as a tap, so the limit applies
    // to each axis.
    const struct {
        MKAnnotation* annotation;
        CGFloat dx, dy;
        bool moves;
        const char* why;
    } cases[] = {
        {target.get(), 5, -5, false, "five points is a tap"},
        {target.get(), 0, 6, true, "six points down drags"},
        {target.get(), -6, 0, true, "six points left drags"},
        {fixed.get(), 40, 40, false, "an annotation that cannot be dragged stays"},
    };
    for (const auto& c : cases) {
        const CLLocationCoordinate2D before = c.annotation->coordinate();
        // Worked out anew for each case, because an earlier drag may have moved the pin.
        const CGPoint from = pinPoint(c.annotation);
        drag(from, c.dx, c.dy);
        const CLLocationCoordinate2D after = c.annotation->coordinate();
        EXPECT_EQ(before.latitude != after.latitude || before.longitude != after.longitude, c.moves) << c.why;
        if (c.moves) {
            // The place where the finger lifted becomes the coordinate.
            const CGPoint foot = map->convertCoordinate_toPointToView(after, window.get());
            // The foot goes to the finger and the 20 points between them are not kept. With the
            // foot at 500 the touch begins at 480, a drag of 6 down ends at 486, and the foot is
            // expected at 486, not 506.
            EXPECT_NEAR(foot.x, from.x + c.dx, 1) << c.why;
            EXPECT_NEAR(foot.y, from.y + c.dy, 1) << c.why;
            // Both cases that move are the target's, so its view is the one to ask. Neither drag
            // state may outlast the lifted finger.
            auto* view = cast<DraggableAnnotationView>(map->viewForAnnotation(target.get()));
            ASSERT_TRUE(view);
            EXPECT_FALSE(view->isDragging() || view->isTestingDrag()) << c.why;
        }
    }
}

}  // namespace
