// The alert-radius editor's map, measured by PROJ through pyproj: each region the map shows is
// projected to Web-Mercator (EPSG:3857) metres and brought to ground metres at its centre; the
// oracle applies the editor's rules in those metres (a square of five radii, at least 1500 m,
// when the editor opens; while the slider moves, 1500 m for a circle of at most 1500 m, three
// radii when a growing circle comes within 1.5 times the view or a shrinking one falls below a
// quarter of it, else the view as it was) and the narrower side shown must be what it says.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "app/Nearby/ContextLocationNotificationRadiusController.h"
#include "app/TestSupport/AppFixture.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

// Input per line: "open|slide RADIUS CENTRE_LAT CENTRE_LON SHOWN_LAT SHOWN_LON SPAN_LAT SPAN_LON".
// Prints per line "SHOWN EXPECTED OFFSET": the narrower side shown and the one the rules give,
// in ground metres, and how far the shown centre lies from the place, in projected metres.
constexpr const char* FittingOracle = R"(
import sys, math
from pyproj import Transformer
mercator = Transformer.from_crs('EPSG:4326', 'EPSG:3857', always_xy=True)
def extent(lat, lon, dlat, dlon):
    x0, y0 = mercator.transform(lon - dlon / 2, lat - dlat / 2)
    x1, y1 = mercator.transform(lon + dlon / 2, lat + dlat / 2)
    scale = math.cos(math.radians(lat))
    return abs(x1 - x0) * scale, abs(y1 - y0) * scale
shown = None
last = -1.0
for line in sys.stdin:
    kind, radius, clat, clon, lat, lon, dlat, dlon = line.split()
    radius, clat, clon, lat, lon, dlat, dlon = (float(v) for v in (radius, clat, clon, lat, lon, dlat, dlon))
    width, height = extent(lat, lon, dlat, dlon)
    if kind == 'open':
        expected = max(5 * radius, 1500.0)
        last = -1.0
    else:
        circle = 2 * radius
        growing = 0 < last < radius
        shrinking = last > 0 and last > radius
        before_width, before_height = shown
        if circle <= 1500:
            expected = 1500.0
        elif growing and (before_width < 1.5 * circle or before_height < 1.5 * circle):
            expected = 3 * radius
        elif shrinking and (circle < 0.25 * before_width or circle < 0.25 * before_height):
            expected = 3 * radius
        else:
            expected = min(before_width, before_height)
        last = radius
    shown = (width, height)
    cx, cy = mercator.transform(clon, clat)
    sx, sy = mercator.transform(lon, lat)
    print('%.3f %.3f %.3f' % (min(width, height), expected, math.hypot(cx - sx, cy - sy)))
)";

class RadiusEditorFitting_Integration : public vorn_test::AppFixture {
protected:
    struct Step {
        const char* kind;
        float radius;
    };

    // Opens the editor at the place with the first step's radius, moves the slider through the
    // others, and answers an oracle line for each.
    std::vector<std::string> walkSlider(CLLocationCoordinate2D place, const std::vector<Step>& steps) {
        auto annotation = make<MKPointAnnotation>(place, NS("Home"));
        auto editor = make<ContextLocationNotificationRadiusController>(annotation.get(), nullptr, steps[0].radius);
        auto navigation = make<UINavigationController>(editor.get());
        navigation->view()->setFrame(CGRectMake(0, 0, 320, 480));
        window->addSubview(navigation->view());
        navigation->viewWillAppear(false);
        render();
        std::vector<std::string> lines;
        for (const Step& step : steps) {
            if (std::string(step.kind) == "slide") {
                editor->slider()->setValue(RadiusSlider::sliderValueFromMeters(step.radius));
                editor->changeNotificationRadius(editor->slider());
                host.advance(1);
            }
            const MKCoordinateRegion shown = editor->mapView()->region();
            char line[256];
            std::snprintf(line, sizeof line, "%s %.9g %.12g %.12g %.12g %.12g %.12g %.12g", step.kind,
                          double(editor->radius()), place.latitude, place.longitude, shown.center.latitude,
                          shown.center.longitude, shown.span.latitudeDelta, shown.span.longitudeDelta);
            lines.push_back(line);
        }
        navigation->view()->removeFromSuperview();
        return lines;
    }
};

TEST_F(RadiusEditorFitting_Integration, TheMapShowsWhatTheRulesGiveInWebMercatorMetres) {
    const CLLocationCoordinate2D places[] = {{48.85, 2.35}, {0.5, -78.5}, {-33.87, 151.21}, {64.14, -21.94}};
    const std::vector<Step> slides = {{"open", 8000},  {"slide", 9000}, {"slide", 9900}, {"slide", 8000},
                                      {"slide", 1000}, {"slide", 600},  {"slide", 2000}, {"slide", 700}};
    std::vector<std::string> input;
    for (const CLLocationCoordinate2D& place : places) {
        for (float radius : {100.0f, 300.0f, 1000.0f, 4000.0f})
            for (const std::string& line : walkSlider(place, {{"open", radius}}))
                input.push_back(line);
        for (const std::string& line : walkSlider(place, slides))
            input.push_back(line);
    }
    int status = -1;
    const std::vector<std::string> answers = vorn_test::runPython(FittingOracle, input, &status);
    ASSERT_EQ(status, 0) << "python3 with pyproj must run";
    ASSERT_EQ(answers.size(), input.size());
    for (size_t index = 0; index < answers.size(); ++index) {
        std::istringstream words(answers[index]);
        double shown = 0, expected = 0, offset = 0;
        words >> shown >> expected >> offset;
        EXPECT_NEAR(shown, expected, expected * 0.01) << input[index];
        EXPECT_LT(offset, 1.0) << "the map stays centred on the place: " << input[index];
    }
}

}  // namespace
