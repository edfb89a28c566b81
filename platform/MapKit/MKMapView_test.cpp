/*
 * Drives a real map view in a hosted window and checks what it shows and what it reports. A
 * recording delegate turns each report into a line of text, and take() hands over the lines so far
 * and empties the record, so a test compares just what happened since its last take(). Touches
 * come as short scripts and time moves when a test advances it, so animations and gestures can be
 * stopped halfway. Annotation views are made during layout, so tests render or lay out before they
 * look for one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/MapKit/MKMapView.h"
#include "platform/MapKit/TestSupport/MapTrace.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

using vorn_test::MapTrace;

namespace {

// Latitude comes before longitude. The title is also the name by which the delegate's trace tells
// annotations apart, as in "added Louvre Pantheon"; a null subtitle is passed on as null.
Ref<MKPointAnnotation> place(double latitude, double longitude, const char* title, const char* subtitle = nullptr) {
    return make<MKPointAnnotation>(CLLocationCoordinate2DMake(latitude, longitude), NSString::stringWithUTF8String(title).get(),
                                   subtitle ? NSString::stringWithUTF8String(subtitle).get() : nullptr);
}

class MKMapViewTest : public vorn_test::ApplicationFixture {
protected:
    // The region asked for is wider than the view's shape, so its 0.03 degrees of longitude fill
    // the 768 points, about 25600 points a degree, and its latitude span grows. The final take()
    // throws away the reports of this setup, so every test starts with an empty trace.
    MKMapViewTest() {
        map->setDelegate(&delegate);
        window->addSubview(map.get());
        map->setRegion(MKCoordinateRegionMake(CLLocationCoordinate2DMake(48.857, 2.34), MKCoordinateSpanMake(0.02, 0.03)));
        render();
        delegate.take();
    }
    // The map doesn't hold its delegate, and the window, which belongs to the base class, outlives
    // this class's members and may still hold the map. Clearing the pointer keeps the map from
    // calling a delegate that is gone.
    ~MKMapViewTest() override { map->setDelegate(nullptr); }

    // Gives window points, which is what the touch scripts use. They differ from the map's own
    // points by the 20 that the map sits below the window's top.
    CGPoint pointOf(NSObject* annotation) {
        return map->convertCoordinate_toPointToView(MKAnnotationOf(annotation)->coordinate(), window.get());
    }
    static std::string touchAt(const char* phase, CGPoint p) {
        return std::string("touch 1 ") + phase + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    // The finger stays down for 0.05 s without moving; the half second after the lift keeps one
    // tap well apart from the next.
    void tap(CGPoint p) { run(touchAt("began", p) + "advance 0.05\n" + touchAt("ended", p) + "advance 0.5\n"); }

    vorn_test::TracingMapDelegate delegate;
    // The aspect 768 / 1004 and the middle x of 384 that the tests compute with come from this
    // frame.
    Ref<MKMapView> map = make<MKMapView>(CGRectMake(0, 20, 768, 1004));
};

TEST_F(MKMapViewTest, RegionsFitTheViewAroundTheirCentreAndStayFinite) {
    const double aspect = 768.0 / 1004.0;
    const struct {
        MKCoordinateRegion asked;
        const char* name;
    } cases[] = {
        {{{48.857, 2.34}, {0.02, 0.03}}, "wider than the view"},
        {{{48.857, 2.34}, {0.2, 0.01}}, "taller than the view"},
        {{{-16.8, 179.99}, {1, 1}}, "over the date line"},
        {{{89.9, 0}, {10, 10}}, "at the pole"},
        {{{0, 0}, {500, 1000}}, "more than the world"},
        {{{10, 10}, {0, 0}}, "no span"},
    };
    // Dividing width by height also catches an empty result: for "no span" a rectangle of zero
    // size would give NaN, which fails the comparison. Only the top and bottom are held within the
    // world, whose height equals its width on this plane; x may run past the edge, as it does over
    // the date line.
    for (const auto& c : cases) {
        map->setRegion(c.asked);
        const MKMapRect shown = map->visibleMapRect();
        const MKCoordinateRegion region = map->region();
        EXPECT_NEAR(shown.size.width / shown.size.height, aspect, 1e-9) << c.name;
        EXPECT_TRUE(std::isfinite(region.center.latitude) && std::isfinite(region.span.latitudeDelta)) << c.name;
        EXPECT_GE(shown.origin.y, 0) << c.name;
        EXPECT_LE(MKMapRectGetMaxY(shown), MKMapSizeWorldWidth + 1e-6) << c.name;
        const MKMapRect asked = MKMapRectForCoordinateRegion(c.asked);
        // The centre is compared just where the view had to be heightened and lies away from the
        // poles. Near a pole, or when more than the world is asked for, keeping the rectangle
        // inside the world may move it.
        if (asked.size.height < shown.size.height * 0.99 && std::fabs(c.asked.center.latitude) < 80) {
            EXPECT_NEAR(region.center.longitude, c.asked.center.longitude, 1e-6) << c.name;
            EXPECT_GE(shown.size.width, asked.size.width - 1e-6) << c.name << ": the whole region shows";
        }
    }
    // A region over the date line converts both of its sides to points within the view.
    map->setRegion(MKCoordinateRegionMake(CLLocationCoordinate2DMake(-16.8, 180), MKCoordinateSpanMake(1, 1)));
    const CGPoint west = map->convertCoordinate_toPointToView(CLLocationCoordinate2DMake(-16.8, 179.8), map.get());
    const CGPoint east = map->convertCoordinate_toPointToView(CLLocationCoordinate2DMake(-16.8, -179.8), map.get());
    // One degree of longitude fills the 768 points, so 0.2 degrees is 153.6: west lands at 230.4
    // and east at 537.6. Without choosing the nearest copy of the plane, one of them would land a
    // whole world away.
    EXPECT_NEAR(west.x, 384 - 0.2 / 1 * 768, 0.5);
    EXPECT_NEAR(east.x, 384 + 0.2 / 1 * 768, 0.5);
    EXPECT_NEAR(map->convertPoint_toCoordinateFromView(east, map.get()).longitude, -179.8, 1e-6);
}

TEST_F(MKMapViewTest, RegionChangesAreReportedAroundThemAnimatedOrNot) {
    map->setCenterCoordinate(CLLocationCoordinate2DMake(48.86, 2.35));
    EXPECT_EQ(delegate.take(), (MapTrace{"will change", "did change"}));
    map->setRegion_animated(MKCoordinateRegionMake(CLLocationCoordinate2DMake(48.87, 2.36), MKCoordinateSpanMake(0.02, 0.03)),
                            true);
    EXPECT_EQ(delegate.take(), (MapTrace{"will change animated"}));
    // Half of the 0.3 s AnimationDuration, so the centre must lie strictly between start and end.
    // The next advance runs past the end, and only then does the did change report come.
    host.advance(0.15);
    const double halfway = map->centerCoordinate().latitude;
    EXPECT_GT(halfway, 48.86);
    EXPECT_LT(halfway, 48.87);
    host.advance(0.3);
    EXPECT_EQ(delegate.take(), (MapTrace{"did change animated"}));
    EXPECT_NEAR(map->centerCoordinate().latitude, 48.87, 1e-9);

    // A finger pans the map: the centre follows it the other way.
    const CLLocationCoordinate2D before = map->centerCoordinate();
    // The finger moves right in two steps, yet the whole gesture gives one will and did pair. Just
    // the direction is checked, so the test doesn't depend on how far the finger travels before
    // the pan is recognized; the level movement must leave the latitude alone.
    run("touch 1 began 300 500\nadvance 0.02\ntouch 1 moved 320 500\nadvance 0.02\ntouch 1 moved 400 500\nadvance 0.02\n"
        "touch 1 ended 400 500\nadvance 0.1\n");
    EXPECT_EQ(delegate.take(), (MapTrace{"will change", "did change"}));
    EXPECT_LT(map->centerCoordinate().longitude, before.longitude);
    EXPECT_NEAR(map->centerCoordinate().latitude, before.latitude, 1e-9);
}

TEST_F(MKMapViewTest, ViewsComeForAnnotationsInSightAndAreReusedWhenTheyLeaveIt) {
    auto louvre = place(48.8606, 2.3376, "Louvre");
    auto pantheon = place(48.8462, 2.3464, "Pantheon");
    // About 0.22 degrees west of the centre, some 5600 points, far beyond the 384 points to the
    // edge plus AnnotationMargin, so it gets no view yet.
    auto versailles = place(48.8049, 2.1204, "Versailles");
    map->addAnnotations(NSArray::arrayWithObjects({louvre, pantheon, versailles}).get());
    render();
    EXPECT_EQ(delegate.take(), (MapTrace{"added Louvre Pantheon"}));
    EXPECT_EQ(map->viewForAnnotation(versailles.get()), nullptr);
    // Held by reference so that the views stay alive while queued and the pointer comparisons
    // below can't match a new view at an old address.
    Ref<MKAnnotationView> louvreView = map->viewForAnnotation(louvre.get());
    Ref<MKAnnotationView> pantheonView = map->viewForAnnotation(pantheon.get());
    EXPECT_EQ(cast<MKPinAnnotationView>(map->viewForAnnotation(pantheon.get()))->pinColor(), MKPinAnnotationColorPurple);
    // The pin's point stands on the coordinate.
    const CGPoint at = map->convertCoordinate_toPointToView(louvre->coordinate(), map.get());
    EXPECT_NEAR(CGRectGetMidX(louvreView->frame()), at.x, 0.5);
    EXPECT_NEAR(CGRectGetMaxY(louvreView->frame()), at.y, 0.5);

    // Both Paris pins leave sight and their views are queued before Versailles needs one. A reused
    // view is still reported as added.
    map->setCenterCoordinate(versailles->coordinate());
    render();
    EXPECT_EQ(delegate.take(), (MapTrace{"will change", "did change", "added Versailles"}));
    MKAnnotationView* versaillesView = map->viewForAnnotation(versailles.get());
    EXPECT_TRUE(versaillesView == louvreView.get() || versaillesView == pantheonView.get())
        << "a view that left sight serves again";
    EXPECT_EQ(versaillesView->annotation(), versailles.get());
    EXPECT_EQ(map->viewForAnnotation(louvre.get()), nullptr);

    MKAnnotationView* stillQueued = versaillesView == louvreView.get() ? pantheonView.get() : louvreView.get();
    // Removal queues the view of Versailles behind the one left over from the move. Each dequeue
    // takes a view out of the queue, so the third finds none.
    map->removeAnnotation(versailles.get());
    EXPECT_EQ(map->annotations()->count(), 2u);
    // The view that left sight first serves first.
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier(NS("pin")).get(), stillQueued);
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier(NS("pin")).get(), versaillesView);
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier(NS("pin")), nullptr);
}

TEST_F(MKMapViewTest, AViewOfOddSizeHasItsCornerOnWholePixelsWhereverTheMapIs) {
    auto louvre = place(48.8606, 2.3376, "Louvre");
    map->addAnnotation(louvre.get());
    render();
    MKAnnotationView* view = map->viewForAnnotation(louvre.get());
    ASSERT_NE(view, nullptr);
    // With an odd width of 21 the middle is at 10.5, so rounding the centre would leave the corner
    // between pixels; the corner itself has to be rounded. The offset of -17.5, half the height,
    // puts the bottom edge on the coordinate.
    view->setBounds(CGRectMake(0, 0, 21, 35));
    view->setCenterOffset(CGPointMake(0, -17.5));
    // Steps of about 2.8, 5.9 and 9.5 points from the start, so the coordinate falls on different
    // fractions of a point. Rounding may move the view by up to half a point, hence the tolerance
    // below.
    for (double east : {0.0, 0.00011, 0.00023, 0.00037}) {
        map->setCenterCoordinate(CLLocationCoordinate2DMake(48.857 + east, 2.34 + east));
        map->layoutIfNeeded();
        const CGRect frame = view->frame();
        EXPECT_EQ(frame.origin.x, std::round(frame.origin.x)) << east << ": a picture between pixels is resampled";
        EXPECT_EQ(frame.origin.y, std::round(frame.origin.y)) << east;
        const CGPoint at = map->convertCoordinate_toPointToView(louvre->coordinate(), map.get());
        EXPECT_NEAR(CGRectGetMidX(frame), at.x, 0.5) << east;
        EXPECT_NEAR(CGRectGetMaxY(frame), at.y, 0.5) << east;
    }
}

TEST_F(MKMapViewTest, TapsSelectShowTheCalloutAndReachItsAccessory) {
    auto louvre = place(48.8606, 2.3376, "Louvre", "Museum");
    auto pantheon = place(48.8462, 2.3464, "Pantheon");
    map->addAnnotations(NSArray::arrayWithObjects({louvre, pantheon}).get());
    render();
    delegate.take();

    const CGPoint pin = pointOf(louvre.get());
    // The pin stands with its point on the coordinate, so its body is hit above it.
    tap(CGPointMake(pin.x, pin.y - 25));
    EXPECT_EQ(delegate.take(), (MapTrace{"select Louvre"}));
    ASSERT_NE(map->calloutView(), nullptr);
    EXPECT_EQ(map->selectedAnnotations()->objectAtIndex(0), louvre.get());

    const CGRect callout = map->calloutView()->convertRect_toView(map->calloutView()->bounds(), window.get());
    // A spot near the callout's right end, where its accessory button sits. No deselect may appear
    // in the trace, which a tap taken by the map would cause.
    tap(CGPointMake(CGRectGetMaxX(callout) - 22, CGRectGetMinY(callout) + 24));
    EXPECT_EQ(delegate.take(), (MapTrace{"accessory Louvre"})) << "the callout's button, not the map";

    const CGPoint other = pointOf(pantheon.get());
    tap(CGPointMake(other.x, other.y - 25));
    // Selecting another annotation first drops the old selection, and the reports keep that order.
    EXPECT_EQ(delegate.take(), (MapTrace{"deselect Louvre", "select Pantheon"}));
    // Bare map, about 450 points left of the Pantheon pin.
    tap(CGPointMake(100, 900));
    EXPECT_EQ(delegate.take(), (MapTrace{"deselect Pantheon"}));
    EXPECT_EQ(map->calloutView(), nullptr);
    EXPECT_EQ(map->selectedAnnotations()->count(), 0u);
}

TEST_F(MKMapViewTest, ASelectedDraggablePinFollowsTheFingerAndTakesItsNewCoordinate) {
    auto dragged = place(48.857, 2.34, "Dropped pin");
    map->addAnnotation(dragged.get());
    // Selected before layout has given it a view; the pin must be selected for the finger to drag
    // it instead of panning the map.
    map->selectAnnotation_animated(dragged.get(), false);
    render();
    delegate.take();
    const CGPoint pin = pointOf(dragged.get());
    const CGPoint grab = CGPointMake(pin.x, pin.y - 28);
    run(touchAt("began", grab) + "advance 0.05\n" + touchAt("moved", CGPointMake(grab.x + 50, grab.y + 20)) +
        "advance 0.05\n" + touchAt("moved", CGPointMake(grab.x + 100, grab.y + 40)) + "advance 0.05\n" +
        touchAt("ended", CGPointMake(grab.x + 100, grab.y + 40)) + "advance 0.3\n");
    // The platform's drag states: none 0, starting 1, dragging 2, ending 4; 3, canceling, isn't
    // passed through. A pan of the map would add will and did change lines here.
    EXPECT_EQ(delegate.take(), (MapTrace{"drag Dropped pin 0->1", "drag Dropped pin 1->2", "drag Dropped pin 2->4",
                                         "drag Dropped pin 4->0"}))
        << "the map itself did not move";
    // Computed from the annotation's coordinate, not from its view, so it shows that the drop
    // wrote the new place back: 100 right and 40 down, the sum of both moves.
    const CGPoint now = pointOf(dragged.get());
    EXPECT_NEAR(now.x, pin.x + 100, 0.6);
    EXPECT_NEAR(now.y, pin.y + 40, 0.6);
    EXPECT_NE(map->calloutView(), nullptr) << "the callout comes back over the pin";
}

TEST_F(MKMapViewTest, APinThatAnimatesItsDropFallsFromAboveTheMapToItsPlace) {
    auto falling = place(48.857, 2.34, "Falling");
    map->addAnnotation(falling.get());
    map->layoutIfNeeded();
    MKAnnotationView* view = map->viewForAnnotation(falling.get());
    const CGPoint resting = map->convertCoordinate_toPointToView(falling->coordinate(), map.get());
    EXPECT_EQ(delegate.take(), (MapTrace{"added Falling"}));
    host.advance(MKPinAnnotationView::DropDuration / 2);
    // The presentation layer gives the position in flight, while the view's own frame may already
    // hold the final one. Its position is the view's centre, which rests half the pin's height
    // above the coordinate; a smaller y is higher.
    const CGPoint midway = view->layer()->presentationLayer()->position();
    EXPECT_LT(midway.y, resting.y - MKPinAnnotationView::Height / 2 - 1) << "still falling";
    host.advance(MKPinAnnotationView::DropDuration);
    EXPECT_NEAR(CGRectGetMaxY(view->frame()), resting.y, 0.5);
}

TEST_F(MKMapViewTest, TheUsersLocationIsAnAnnotationFedByTheLocationService) {
    vorn_test::FreshLocationService fresh;
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    map->setShowsUserLocation(true);
    EXPECT_FALSE(map->isUserLocationVisible());
    fresh.service().deliverLocation(make<CLLocation>(48.858, 2.341).get());
    render();
    // The location is reported as soon as it is delivered, its view only once the map is laid out.
    // Before the first location there is nothing to be visible.
    EXPECT_EQ(delegate.take(), (MapTrace{"user at 48.8580", "added Current Location"}));
    EXPECT_TRUE(map->isUserLocationVisible());
    EXPECT_NE(map->viewForAnnotation(map->userLocation()), nullptr);
    EXPECT_EQ(map->annotations()->objectAtIndex(0), map->userLocation());
    map->setShowsUserLocation(false);
    EXPECT_EQ(map->annotations()->count(), 0u);
    // With the location switched off, a further delivery must reach neither the map nor its
    // delegate.
    fresh.service().deliverLocation(make<CLLocation>(48.8, 2.3).get());
    EXPECT_TRUE(delegate.take().empty());
}

}  // namespace
