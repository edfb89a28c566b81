// Which contexts the nearby map pins and the nearby list lists, and in what order, against a
// Python reading of the store's SQLite cache with GeographicLib's geodesic distances; and where
// the map puts the pins, against pyproj's Web-Mercator projection (EPSG:3857) of the region shown.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/Classes/VornContentViewController.h"
#include "app/Nearby/NearbyContextController.h"
#include "app/Nearby/NearbyMapController.h"
#include "app/Nearby/NearbyPreferences.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/NearbyFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMContext+LocationAwareness.h"
#include "object-database/VYVDatabase.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

// Input: the cache's path, the reference latitude and longitude, the distance limit in
// kilometres. Output: "pin NAME" for each context the map pins, nearest first, then "row NAME"
// for each context the list lists, in order.
constexpr const char* CacheOracle = R"(
import sqlite3, sys
from geographiclib.geodesic import Geodesic
cache, latitude, longitude, limit = sys.stdin.read().split('\n')[0].split('|')
latitude, longitude, limit = float(latitude), float(longitude), float(limit)
db = sqlite3.connect('file:%s?mode=ro' % cache, uri=True)
contexts = {}
for key, name, parent, place, lat, lon, rank in db.execute(
        'SELECT persistentIdentifier, name, parent, locationName, latitude, longitude, rank FROM Context'):
    contexts[key] = dict(name=name, parent=parent, place=place, lat=lat, lon=lon, rank=rank)
busy = set(row[0] for row in db.execute(
    'SELECT context FROM Task WHERE context IS NOT NULL AND dateCompleted IS NULL AND blocked = 0 '
    'AND effectiveContainingProjectInfoActive = 1 AND projectInfo IS NULL'))
def own_type(c):
    if c['place'] == 'Always Here': return 4
    if c['place'] and c['place'].startswith('Search: '): return 5
    if c['place'] is None and c['lat'] is not None: return 1
    return 2 if c['place'] else 0
def children(key):
    return sorted((k for k, c in contexts.items() if c['parent'] == key), key=lambda k: (contexts[k]['rank'], k))
def distance(c):
    return 0.0 if own_type(c) == 4 else Geodesic.WGS84.Inverse(latitude, longitude, c['lat'], c['lon'])['s12']
placed = [k for k, c in contexts.items() if own_type(c) == 4 or (own_type(c) in (1, 2) and c['lat'] is not None)]
placed.sort(key=lambda k: (own_type(contexts[k]) != 4, distance(contexts[k])))
for key in placed:
    c = contexts[key]
    shows = key in busy or any(child in busy and own_type(contexts[child]) == 0 for child in children(key))
    if own_type(c) != 4 and shows:
        print('pin ' + c['name'])
def shared(key, owner, out, nearby):
    for child in children(key):
        if own_type(contexts[child]) == 0 and nearby and child in busy:
            out.append(child)
        if own_type(contexts[child]) == 0:
            shared(child, owner, out, nearby)
        else:
            shared(child, child, out, False)
rows = []
for key in placed:
    nearby = distance(contexts[key]) / 1000 <= limit
    if nearby and key in busy:
        rows.append(key)
    shared(key, key, rows, nearby)
for key in rows:
    print('row ' + contexts[key]['name'])
)";

// Per line "region centre latitude, longitude, map width, height in points, then latitude,
// longitude of a place": the place's point in the map's view, projected with EPSG:3857.
constexpr const char* ProjectionOracle = R"(
import sys
from pyproj import Transformer
to_plane = Transformer.from_crs('EPSG:4326', 'EPSG:3857', always_xy=True)
for line in sys.stdin:
    clat, clon, span_x, width, height, lat, lon = map(float, line.split())
    cx, cy = to_plane.transform(clon, clat)
    x, y = to_plane.transform(lon, lat)
    scale = width / span_x
    print('%.3f %.3f' % (width / 2 + (x - cx) * scale, height / 2 - (y - cy) * scale))
)";

// Sets up a store and a simulated location service, then compares what the nearby screens show
// with what a Python script works out independently. Tests first build contexts with placedAt and
// busy, then open the map at a fixed centre through a delivered fix, and finally read the
// annotations or list rows back. The centre and Limit go both to the app and to the first oracle,
// so the two sides judge nearness from the same numbers.
class NearbyMapOracle_Integration : public vorn_test::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        // The list toggle and the saved region go back to their defaults, so a state left by an
        // earlier run cannot decide what the map opens with.
        for (NSString* key : {NearbyShowListKey, LastMapRegionKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        TQPreference::preferenceForKey(NearbyDistanceLimitKey)->setObjectValue(NSNumber::numberWithFloat(Limit).get());
    }
    void TearDown() override {
        // An empty controller takes the root first, so that the content controller no longer shows
        // the map when the fixture drops its own reference. The clock then runs for a second while
        // the base fixture is still up, and the preferences are restored only after that, which
        // also resets anything stored while the map was leaving.
        controller->contentViewController()->setRootViewController_animated(make<UIViewController>().get(), false);
        map = nullptr;
        host.advance(1);
        for (NSString* key : {NearbyShowListKey, LastMapRegionKey, NearbyDistanceLimitKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        EditorFixture::TearDown();
    }
    // Creates a context, as a top-level one when no parent is given. The rank matters among
    // siblings, because the oracle walks children in rank order.
    TQMContext* placedAt(const char* name, double latitude, double longitude, int rank, TQMContext* parent = nullptr) {
        TQMContext* made = parent ? contextObject(name, {{TQMRankKey, NSNumber::numberWithInt(rank)}, {TQMParentKey, parent}})
                                  : contextObject(name, {{TQMRankKey, NSNumber::numberWithInt(rank)}});
        // A latitude of -90 or below means "no place": callers pass -100, the longitude is then
        // ignored, and the oracle sees a context of type 0 that can only appear through a placed
        // ancestor.
        if (latitude > -90)
            setLocation(made, make<CLLocation>(latitude, longitude).get());
        return made;
    }
    // Gives the context one available action. It sits in the inbox with no project and is marked
    // active, to meet the conditions of the oracle's query on Task.
    void busy(TQMContext* context) {
        const std::string name = "action " + std::to_string(++actions);
        task(name.c_str(), {{TQMContextKey, context},
                        {TQMInInboxKey, tqm_test::yes()},
                        {TQMEffectiveContainingProjectInfoActiveKey, tqm_test::yes()}});
    }

    // The map at the content root, with the device at the centre and the manager's report a
    // second later.
    void openMapAtTheCentre() {
        map = make<NearbyMapController>();
        map->initWithArchiveDictionary(nullptr);
        controller->contentViewController()->setRootViewController_animated(map.get(), false);
        deliverFix(1001.0);
    }
    // A fix at the centre stamped at the given time, and the manager's report a second later.
    void deliverFix(double timestamp) {
        // The negative vertical accuracy marks the altitude as invalid, so only the coordinate
        // counts, with a horizontal accuracy of ten metres.
        fresh.service().deliverLocation(make<CLLocation>(CLLocationCoordinate2D{Latitude, Longitude}, 0, 10, -1, timestamp));
        vorn_test::runPendingLocationEvents();
        // Slightly more than the one-second delay, so the report has come before the caller goes
        // on.
        host.advance(1.1);
    }

    // In kilometres, as the oracle divides its metres by 1000 before comparing. Twenty falls
    // between Errands, under 6 km from the centre, and Airport, about 23 km away.
    static constexpr float Limit = 20;
    static constexpr double Latitude = 48.85, Longitude = 2.35;
    vorn_test::FreshLocationService fresh;
    Ref<NearbyMapController> map;
    int actions = 0;
};

TEST_F(NearbyMapOracle_Integration, PinsAndRowsAreTheContextsTheCacheSaysAreNearbyAndBusy) {
    busy(placedAt("Bakery", 48.8534, 2.3488, 1));
    busy(placedAt("Station", 48.8443, 2.3744, 2));
    // Placed and near but without an action, so it must give neither a pin nor a row.
    placedAt("Idle shop", 48.8601, 2.3401, 3);
    // Has no action of its own: its pin comes from the direct child Hardware, and its rows are
    // Hardware and Shelf, not Errands itself.
    TQMContext* errands = placedAt("Errands", 48.8966, 2.3185, 4);
    busy(placedAt("Hardware", -100, 0, 0, errands));
    // Shelf lies two levels below the place. The list reaches it by recursion through Aisle, while
    // a pin looks at direct children only.
    TQMContext* aisle = placedAt("Aisle", -100, 0, 1, errands);
    busy(placedAt("Shelf", -100, 0, 0, aisle));
    // Busy but beyond the limit, like Lyon: both are pinned, since the limit applies to rows
    // alone.
    busy(placedAt("Airport", 49.0097, 2.5479, 5));
    busy(placedAt("Lyon", 45.7640, 4.8357, 6));
    // A child with a place of its own is judged by that place. It gets its own pin and a single
    // row, and is not listed again among the contexts under Errands.
    TQMContext* own = placedAt("Own place", 48.9, 2.3, 2, errands);
    busy(own);
    // Counts as distance zero, so it heads the rows, yet it has no point on the map and gets no
    // pin.
    TQMContext* anywhere = placedAt("Anywhere", -100, 0, 7);
    setLocationAlwaysHere(anywhere);
    busy(anywhere);
    settle();

    openMapAtTheCentre();
    map->showList(nullptr);
    // The later timestamp makes this a newer fix than the one that opened the map, delivered now
    // that the list is showing.
    deliverFix(1002.0);

    // Pins first and rows after, with the oracle's prefixes, so one vector comparison checks
    // names, order and the split between the two.
    std::vector<std::string> shown;
    for (Ref<NSArray> all = map->nearContextAnnotations(); const id& annotation : *all)
        shown.push_back(std::string("pin ") + cast<NearContext>(annotation.get())->title()->UTF8String());
    for (Ref<NSArray> all = map->listController()->currentTopLevelObjects(); const id& object : *all)
        shown.push_back(std::string("row ") + cast<NSString>(object->valueForKey(TQMNameKey))->UTF8String());

    char input[512];
    std::snprintf(input, sizeof input, "%s|%.9f|%.9f|%.3f",
                  controller->dataStore()->database()->connectedURL()->path()->UTF8String().c_str(), Latitude, Longitude,
                  double(Limit));
    int status = -1;
    const std::vector<std::string> expected = vorn_test::runPython(CacheOracle, {input}, &status);
    ASSERT_EQ(status, 0) << "python3 with geographiclib must read the cache";
    EXPECT_EQ(shown, expected);
    // Guards against two short lists agreeing by accident. These contexts give twelve lines: six
    // pins and six rows.
    EXPECT_GE(expected.size(), 8u) << "the fixture reaches pins and rows of every kind";
}

TEST_F(NearbyMapOracle_Integration, PinsStandWherePyprojProjectsTheirPlaces) {
    const double places[][2] = {{48.8534, 2.3488}, {48.8443, 2.3744}, {48.8601, 2.3401}, {48.8966, 2.3185}};
    int rank = 0;
    for (const auto& place : places) {
        const std::string name = "Place " + std::to_string(rank);
        // The name was built before the increment, so "Place 0" has rank 0.
        busy(placedAt(name.c_str(), place[0], place[1], rank++));
    }
    settle();
    openMapAtTheCentre();
    host.advance(1.5);
    render();

    MKMapView* mapView = map->mapView();
    const MKMapRect visible = mapView->visibleMapRect();
    const CGRect bounds = mapView->bounds();
    // Map points are linear on the Mercator plane, so the rectangle's midpoint is the middle of
    // the view. Averaging the edge latitudes would miss it, as Mercator stretches towards the
    // poles.
    const CLLocationCoordinate2D centre = MKCoordinateForMapPoint(MKMapPointMake(MKMapRectGetMidX(visible), MKMapRectGetMidY(visible)));
    // The visible rectangle's width in EPSG:3857 metres (the plane's width is the equator's length).
    const double planeWidth = visible.size.width / MKMapSizeWorldWidth * 40075016.685578488;
    std::vector<std::string> lines;
    std::vector<CGPoint> points;
    for (Ref<NSArray> all = map->nearContextAnnotations(); const id& annotation : *all) {
        auto* nearContext = cast<NearContext>(annotation.get());
        MKAnnotationView* view = mapView->viewForAnnotation(nearContext);
        ASSERT_NE(view, nullptr);
        // The view's centre less its offset is the annotation's point.
        const CGPoint centreOfView = view->superview()->convertPoint_toView(view->center(), mapView);
        // With a view centred at (100, 80) and an offset of (0, -18), the annotation's point is
        // (100, 98).
        points.push_back(CGPointMake(centreOfView.x - view->centerOffset().x, centreOfView.y - view->centerOffset().y));
        char line[256];
        // The order must match the oracle's unpacking. Each line carries its own place, so the
        // order of the annotations does not matter.
        std::snprintf(line, sizeof line, "%.12f %.12f %.6f %.3f %.3f %.12f %.12f", centre.latitude, centre.longitude,
                      planeWidth, bounds.size.width, bounds.size.height, nearContext->coordinate().latitude,
                      nearContext->coordinate().longitude);
        lines.push_back(line);
    }
    // A missing pin would otherwise go unnoticed, because the loop above checks only the
    // annotations it finds.
    ASSERT_EQ(points.size(), std::size(places));
    int status = -1;
    const std::vector<std::string> answers = vorn_test::runPython(ProjectionOracle, lines, &status);
    ASSERT_EQ(status, 0) << "python3 with pyproj must project the places";
    ASSERT_EQ(answers.size(), points.size());
    // Answers come back one per input line, so the same index joins a measured point, its
    // projection and the input shown on failure. One point of difference is allowed on each axis.
    for (size_t index = 0; index < points.size(); ++index) {
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(answers[index].c_str(), "%lf %lf", &x, &y), 2);
        EXPECT_NEAR(points[index].x, x, 1.0) << lines[index];
        EXPECT_NEAR(points[index].y, y, 1.0) << lines[index];
    }
}

}  // namespace
