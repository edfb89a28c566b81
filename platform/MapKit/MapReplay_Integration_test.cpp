// xdotool, on a private Xvfb display, taps a pin and its callout's button, picks up a draggable
// pin and drops it elsewhere, and pans the map in the desktop window; the touches the desktop
// host handed over are played again by the headless host. Both runs tell the map's delegate the
// same things and end with the pin and the map at the same coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/MapKit/TestSupport/MapTrace.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"

using vorn_test::MapTrace;

namespace {

struct MapApplication {
    MapApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        map->setDelegate(&delegate);
        window->addSubview(map.get());
        map->setRegion(MKCoordinateRegionMake(CLLocationCoordinate2DMake(48.856, 2.345), MKCoordinateSpanMake(0.03, 0.04)));
        map->addAnnotations(NSArray::arrayWithObjects({louvre, dropped}).get());
        map->layoutIfNeeded();
    }
    ~MapApplication() {
        map->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }

    // A pin's head, in the window.
    CGPoint headOf(MKPointAnnotation* annotation) const {
        const CGPoint p = map->convertCoordinate_toPointToView(annotation->coordinate(), window.get());
        return CGPointMake(std::round(p.x), std::round(p.y - 28));
    }
    // Where the callout's button of the Louvre would be, learned by selecting it for a moment.
    CGPoint accessoryButton() {
        map->selectAnnotation_animated(louvre.get(), false);
        map->calloutView()->layoutIfNeeded();
        UIView* button = map->viewForAnnotation(louvre.get())->rightCalloutAccessoryView();
        const CGRect frame = button->convertRect_toView(button->bounds(), window.get());
        map->deselectAnnotation_animated(louvre.get(), false);
        return CGPointMake(std::round(CGRectGetMidX(frame)), std::round(CGRectGetMidY(frame)));
    }

    MapTrace result() const {
        MapTrace all = delegate.trace;
        char line[120];
        std::snprintf(line, sizeof line, "pin at %.7f %.7f", dropped->coordinate().latitude, dropped->coordinate().longitude);
        all.push_back(line);
        std::snprintf(line, sizeof line, "centre at %.7f %.7f", map->centerCoordinate().latitude,
                      map->centerCoordinate().longitude);
        all.push_back(line);
        return all;
    }

    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::TouchRecordingBridge bridge{application.get()};
    vorn_test::TracingMapDelegate delegate;
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<MKMapView> map = make<MKMapView>(CGRectMake(0, 20, 768, 1004));
    Ref<MKPointAnnotation> louvre = make<MKPointAnnotation>(CLLocationCoordinate2DMake(48.8606, 2.3376), NS("Louvre"), NS("Museum"));
    Ref<MKPointAnnotation> dropped = make<MKPointAnnotation>(CLLocationCoordinate2DMake(48.8530, 2.3550), NS("Dropped pin"));
};

struct Positions {
    CGPoint louvre, button, dropped;
};

std::string commandsFor(const std::string& window, const Positions& at) {
    auto move = [&](CGPoint p) {
        return " mousemove --window " + window + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
    };
    auto tap = [&](CGPoint p) { return move(p) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.6"; };
    std::string c = "windowfocus --sync " + window;
    c += tap(at.louvre) + tap(at.button) + tap(at.dropped);
    // The selected pin, picked up and carried down and to the right.
    c += move(at.dropped) + " mousedown 1 sleep 0.1";
    for (int step = 1; step <= 6; ++step)
        c += move(CGPointMake(at.dropped.x + 20 * step, at.dropped.y + 10 * step)) + " sleep 0.05";
    c += " mouseup 1 sleep 0.6";
    // The map, dragged up and to the left from an empty place.
    const CGPoint empty{600, 800};
    c += move(empty) + " mousedown 1 sleep 0.1";
    for (int step = 1; step <= 6; ++step)
        c += move(CGPointMake(empty.x - 25 * step, empty.y - 15 * step)) + " sleep 0.05";
    c += " mouseup 1 sleep 0.6";
    return c;
}

TEST(MapReplay_Integration, PinTapsADragAndAPanDrivenByXdotoolAndTheirReplayEndAlike) {
    vorn_test::DesktopSession desktop("map-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    MapTrace live;
    {
        MapApplication app;
        Positions at;
        desktop.play(
            &app.bridge, [&](const std::string& window) { return commandsFor(window, at); },
            [&] {
                at = {app.headOf(app.louvre.get()), app.accessoryButton(), app.headOf(app.dropped.get())};
                app.delegate.trace.clear();
                app.bridge.touches.clear();
            });
        recorded = app.bridge.touches;
        live = app.result();
    }
    for (const char* line : {"select Louvre", "accessory Louvre", "deselect Louvre", "select Dropped pin",
                             "drag Dropped pin 2->4", "will change", "did change"})
        EXPECT_NE(std::find(live.begin(), live.end(), line), live.end()) << line;

    MapApplication app;
    HeadlessHost host(&app.bridge, 1000);
    // As the desktop window did before the touches: the first frames, then a clean trace.
    host.advance(0.5);
    app.delegate.trace.clear();
    Ref<NSError> error;
    ASSERT_TRUE(host.runScript_baseFolder_error(
        NSString::stringWithUTF8String(vorn_test::touchReplayScript(recorded, 1.5)).get(), nullptr, &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.result(), live);
}

}  // namespace
