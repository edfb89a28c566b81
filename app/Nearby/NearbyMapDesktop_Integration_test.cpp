// The nearby map in the desktop window under a private X display: a pin dropped on the map is
// dragged by xdotool past the drag threshold, its checkmark clicked and a context picked in the
// popover's context picker; the context's place is where the pin landed, and the transaction
// written for it carries that place, as Python's zipfile and XML reader find it in the package
// (at the single precision of the XML).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Nearby/CandidateLocationPopoverController.h"
#include "app/Nearby/NearbyMapController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// Input: the package's folder. Output: "LATITUDE LONGITUDE" of the last place written for the
// context named Office, applying the zips in name order.
constexpr const char* PlaceOracle = R"(
import os, sys, zipfile
import xml.etree.ElementTree as ElementTree
NS = '{http://www.tarvelworks.com/namespace/Vornix/v1}'
package = sys.stdin.readline().strip()
ids, place = set(), None
for name in sorted(n for n in os.listdir(package) if n.endswith('.zip')):
    with zipfile.ZipFile(os.path.join(package, name)) as archive:
        root = ElementTree.fromstring(archive.read('contents.xml'))
    for element in root:
        if element.tag != NS + 'context':
            continue
        named = element.find(NS + 'name')
        if named is not None and named.text == 'Office':
            ids.add(element.get('id'))
        location = element.find(NS + 'location')
        if element.get('id') in ids and location is not None and location.get('latitude'):
            place = (location.get('latitude'), location.get('longitude'))
print('%s %s' % place if place else 'none')
)";

std::string word(double value) { return std::to_string(int(std::lround(value))); }

// The middle of the picker's row of the context, scrolled into sight; the origin without one.
CGPoint pickerRowCentre(NearbyMapController* map, TQMContext* context) {
    CandidateLocationPopoverController* popover = map->candidatePopoverController();
    ToOneRelationshipController* picker = popover ? popover->contextPickerController() : nullptr;
    if (!picker || !picker->view()->window() || !picker->masterList())
        return CGPointZero;
    const NSUInteger index = picker->masterList()->indexOfObject(context);
    if (index == NSNotFound)
        return CGPointZero;
    Ref<NSIndexPath> row = indexPathForRow_inSection(NSInteger(index), 1);
    picker->tableView()->scrollToRowAtIndexPath_atScrollPosition_animated(row.get(), UITableViewScrollPositionMiddle, false);
    picker->tableView()->layoutIfNeeded();
    UITableViewCell* cell = picker->tableView()->cellForRowAtIndexPath(row.get());
    return cell ? vorn_test::centreInWindow(cell) : CGPointZero;
}

TEST(NearbyMapDesktop_Integration, APinDraggedInTheWindowGivesThePickedContextThePlaceWhereItLanded) {
    vorn_test::YJIUseSourceTreeResources();
    vorn_test::TemporaryFolder container("nearby-desktop-home");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", container.root().c_str());
    vorn_test::makePackageThroughFirstRun();
    if (::testing::Test::HasFatalFailure())
        return;

    vorn_test::FreshLocationService fresh;
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    vorn_test::DesktopAppRun run;
    vorn_test::TemporaryFolder marks("nearby-desktop-marks");
    const std::string rowFile = marks.path("row");
    Ref<NearbyMapController> map;
    Ref<TQMContext> office;
    // Once the popover shows its picker, the Office row's place in the window for the script.
    CGPoint row{};
    vorn_test::DesktopFrames picker(marks.root(), [&](size_t) {
        row = pickerRowCentre(map.get(), office.get());
        std::ofstream(rowFile) << word(row.x) << " " << word(row.y) << "\n";
    });
    vorn_test::DesktopSession session("nearby-desktop");
    ASSERT_TRUE(session.started()) << session.problem();
    vorn_test::sendLaunch(&run.bridge);

    constexpr CGFloat DragX = 40, DragY = 24;
    CGPoint grab{}, checkmark{}, pinPoint{};
    CLLocationCoordinate2D expected{}, slack{};
    session.playShell(
        &run.bridge,
        [&](const std::string& window) {
            const std::string at = "xdotool mousemove --window " + window + " ";
            // Down on the pin, four moves of ten and six points, up: a drag well past five points.
            std::string script = at + word(grab.x) + " " + word(grab.y) + " && xdotool mousedown 1 && sleep 0.2";
            for (int step = 1; step <= 4; ++step)
                script += " && " + at + word(grab.x + DragX * step / 4) + " " + word(grab.y + DragY * step / 4) +
                          " && sleep 0.15";
            // The pin's point lands under the finger, and its callout moves with it. The
            // checkmark pans the map to the pin and opens the context picker beside it.
            const CGPoint moved = CGPointMake(grab.x + DragX - pinPoint.x, grab.y + DragY - pinPoint.y);
            script += " && xdotool mouseup 1 && sleep 1.5 && " + at + word(checkmark.x + moved.x) + " " +
                      word(checkmark.y + moved.y) + " && xdotool mousedown 1 && sleep 0.1 && xdotool mouseup 1 && sleep 2" +
                      picker.mark() + " && " + at + "$(cat " + rowFile +
                      ") && xdotool mousedown 1 && sleep 0.1 && xdotool mouseup 1 && sleep 1.5";
            return script;
        },
        [&] {
            vorn_test::DesktopSession::runFor(&run.bridge, 30, [&] { return run.opened(); });
            TQMEditingContext* context = run.controller->editingContext();
            office = cast<TQMContext>(tqm_test::insertNamedTestObject(context, TQMContextEntityName, "Office", {}));
            run.controller->saveTransactionIfNeeded();
            map = make<NearbyMapController>();
            map->initWithArchiveDictionary(nullptr);
            run.controller->contentViewController()->setRootViewController_animated(map.get(), false);
            fresh.service().deliverLocation(make<CLLocation>(CLLocationCoordinate2D{48.85, 2.35}, 0, 10, -1, 1001.0));
            vorn_test::runPendingLocationEvents();
            vorn_test::DesktopSession::runFor(&run.bridge, 2.5, [] { return false; });
            map->dropPin(nullptr);
            vorn_test::DesktopSession::runFor(&run.bridge, 1.5, [] { return false; });
            MKMapView* mapView = map->mapView();
            MKAnnotationView* pin = map->targetPosition() ? mapView->viewForAnnotation(map->targetPosition()) : nullptr;
            ASSERT_NE(pin, nullptr);
            ASSERT_NE(pin->rightCalloutAccessoryView(), nullptr);
            ASSERT_NE(pin->rightCalloutAccessoryView()->window(), nullptr) << "the pin's callout shows";
            grab = vorn_test::centreInWindow(pin);
            checkmark = vorn_test::centreInWindow(pin->rightCalloutAccessoryView());
            pinPoint = mapView->convertCoordinate_toPointToView(map->targetPosition()->coordinate(), nullptr);
            const CGPoint landing = CGPointMake(grab.x + DragX, grab.y + DragY);
            expected = mapView->convertPoint_toCoordinateFromView(landing, nullptr);
            const CLLocationCoordinate2D aside =
                mapView->convertPoint_toCoordinateFromView(CGPointMake(landing.x + 2, landing.y + 2), nullptr);
            slack = {std::fabs(aside.latitude - expected.latitude), std::fabs(aside.longitude - expected.longitude)};
        });
    EXPECT_EQ(picker.seen(), 1u) << "the script reached the picker";
    EXPECT_FALSE(row.x == 0 && row.y == 0) << "the popover showed the context picker with the Office row";
    ASSERT_TRUE(office);
    ASSERT_EQ(locationType(office.get()), TQMContextLocationTypeExact) << "the picked context got the pin's place";
    Ref<CLLocation> stored = location(office.get());
    EXPECT_NEAR(stored->coordinate().latitude, expected.latitude, slack.latitude) << "within two points of the landing";
    EXPECT_NEAR(stored->coordinate().longitude, expected.longitude, slack.longitude);
    EXPECT_EQ(map->targetPosition(), nullptr) << "the pin left with the assignment";

    int status = -1;
    const std::vector<std::string> answer =
        vorn_test::runPython(PlaceOracle, {AppController::localDataStorePath()->UTF8String()}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(answer.size(), 1u);
    double latitude = 0, longitude = 0;
    ASSERT_EQ(std::sscanf(answer[0].c_str(), "%lf %lf", &latitude, &longitude), 2) << answer[0];
    EXPECT_EQ(float(latitude), float(stored->coordinate().latitude));
    EXPECT_EQ(float(longitude), float(stored->coordinate().longitude));
}

}  // namespace
