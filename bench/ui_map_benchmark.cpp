// Location and maps at the rate a screen uses them.
//
// MapPan: a map holding 10,000 annotations panned over 60 frames of 12 points, each frame laid
// out (pin views reused by identifier as annotations leave and enter sight) and rendered through
// the layer tree, beside Cairo filling the map's land and drawing the same pin picture at the
// points of the annotations in sight, projected directly. The counter "max frame ms" is the
// slowest of our frames, in the thread's time.
//
// RegionMonitoring: 100,000 fixes of a walk handed to the location service while it watches 20
// regions, their crossings reported to a manager's delegate, beside a loop that measures the
// same fixes against the same regions with the same distance function and keeps the same sides.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/CoreLocation/CLGeodesy.h"
#include "platform/CoreLocation/CLLocationService.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/MapKit/MKMapView.h"
#include "platform/MapKit/MKPinAnnotationView.h"

namespace {

// Two benchmarks share one pattern: a scene is built untimed, then one lambda drives the platform,
// another does comparable work by hand, and comparePaired receives both, each answering the
// seconds it took. MapPan reads its starting rectangle and scale back from the map, so that its
// hand-written projection lands on the same places. RegionMonitoring works on the shared location
// service, so it sets that up before timing and takes its regions off again at the end. main hands
// the benchmarks' names and descriptions to the ratio reporter.
constexpr int Fixes = 100000;
constexpr int Regions = 20;

struct Circle {
    double latitude, longitude, radius;
};

// Twenty circles of 300 metres to 2 kilometres over a city, and a wavy walk through them.
std::vector<Circle> circles() {
    std::vector<Circle> all;
    // The circles form a grid of five latitudes by four longitudes, since i / 5 is a whole-number
    // division. Circle 0 lies at 48.80, 2.25 with 300 metres; circle 19 lies at 48.84, 2.34 with
    // 2010 metres.
    for (int i = 0; i < Regions; ++i)
        all.push_back({48.80 + 0.01 * (i % 5), 2.25 + 0.03 * (i / 5), 300.0 + 90 * i});
    return all;
}

std::vector<Ref<CLLocation>> walk() {
    std::vector<Ref<CLLocation>> fixes;
    for (int i = 0; i < Fixes; ++i) {
        // t runs from 0 to just under 1 and carries the walk north-east, while the sine adds a
        // swing of 0.01 degrees. One swing takes about 3142 fixes, so the walk makes nearly 32 of
        // them and can cross the same border more than once.
        const double t = i / double(Fixes);
        fixes.push_back(make<CLLocation>(CLLocationCoordinate2DMake(48.80 + 0.04 * t + 0.01 * std::sin(i / 500.0),
                                                                    2.25 + 0.09 * t),
                                         0, 5, -1, double(i)));
    }
    return fixes;
}

struct CrossingCounter : CLLocationManagerDelegate {
    int crossings = 0;
    void locationManager_didEnterRegion(CLLocationManager*, CLRegion*) override { ++crossings; }
    void locationManager_didExitRegion(CLLocationManager*, CLRegion*) override { ++crossings; }
};

void RegionMonitoring(benchmark::State& state) {
    vorn_test::TemporaryFolder home("map-bench");
    // The last argument 1 replaces a value already in the environment. This happens before the
    // service is fetched and relaunched below.
    setenv("VORNIX_HOME", home.root().c_str(), 1);
    CLLocationService& service = CLLocationService::shared();
    service.relaunch(true);
    service.setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    CrossingCounter counter;
    Ref<CLLocationManager> manager = make<CLLocationManager>();
    manager->setDelegate(&counter);
    const std::vector<Circle> all = circles();
    for (int i = 0; i < Regions; ++i)
        manager->startMonitoringForRegion(CLRegion::circularRegionWithCenter_radius_identifier(
                                              CLLocationCoordinate2DMake(all[i].latitude, all[i].longitude),
                                              all[i].radius, NSString::stringWithFormat(NS("region %d"), i).get())
                                              .get());
    // A limit in the distant past makes the run loop handle what is ready and return without
    // waiting, so work left pending by the setup is not timed with the fixes.
    NSRunLoop::mainRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
    const std::vector<Ref<CLLocation>> fixes = walk();

    int baselineCrossings = 0;
    vorn_bench::comparePaired(
        state,
        [&] {
            return vorn_bench::secondsOf([&] {
                for (const Ref<CLLocation>& fix : fixes)
                    service.deliverLocation(fix.get());
            });
        },
        [&] {
            return vorn_bench::secondsOf([&] {
                // Sides are 0 for not yet measured, 1 for inside and 2 for outside. The vector is
                // made anew on each pass, so the jump from the walk's last fix back to its first
                // is not counted here.
                std::vector<int> side(Regions, 0);
                for (const Ref<CLLocation>& fix : fixes) {
                    const CLLocationCoordinate2D at = fix->coordinate();
                    for (int r = 0; r < Regions; ++r) {
                        const double d = vorn_location::ellipsoidalDistance(all[r].latitude, all[r].longitude,
                                                                            at.latitude, at.longitude);
                        // A fix exactly on the border counts as inside.
                        const int now = d <= all[r].radius ? 1 : 2;
                        // The comparison adds 1 or 0. For a radius of 300 metres, distances of
                        // 310, 295, 300 and 301 give sides 2, 1, 1, 2 and so two crossings; the
                        // first distance adds none because its side was still 0.
                        baselineCrossings += side[r] != 0 && side[r] != now;
                        side[r] = now;
                    }
                }
                // Without a use of the count the compiler could drop the whole loop and leave
                // nothing to measure.
                benchmark::DoNotOptimize(baselineCrossings);
            });
        });
    state.counters["crossings"] = counter.crossings / double(state.iterations());
    manager = nullptr;
    // The service outlives this function, so regions left in it would still be watched by whatever
    // uses it next in this process.
    for (const Ref<CLRegion>& region : service.monitoredRegionList())
        service.stopMonitoring(region.get());
}

constexpr int Width = 768, Height = 1024;
constexpr int Annotations = 10000;
constexpr int Frames = 60;
// Points moved per frame: 60 frames shift the map 720 points sideways, a little less than its
// width of 768, so most of the first view has left by the end.
constexpr CGFloat Step = 12;

// Pins reused by identifier, as a screen's delegate makes them.
struct PinMaker : MKMapViewDelegate {
    Ref<MKAnnotationView> mapView_viewForAnnotation(MKMapView* map, NSObject* annotation) override {
        Ref<MKAnnotationView> view = map->dequeueReusableAnnotationViewWithIdentifier(NS("pin"));
        // With no free view to hand back the result is null. The new pin carries the identifier
        // asked for above, which is what lets a later call find it again.
        if (!view)
            view = Ref<MKAnnotationView>(make<MKPinAnnotationView>(annotation, NS("pin")).get());
        return view;
    }
};

Ref<CGContext> bitmapOver(void* data, int width, int height, int stride) {
    // Null data lets the context allocate its own memory; otherwise it draws into the caller's,
    // which must outlive it. Premultiplied alpha first in little-endian 32-bit words is the layout
    // of Cairo's ARGB32 on a little-endian machine, so a Cairo surface can share the pixels.
    Ref<CGContext> context = CGBitmapContextCreate(data, size_t(width), size_t(height), 8, size_t(stride),
                                                   CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Moves the origin to the top left with y growing downwards, as views expect: in a height of
    // 1024, y = 10 becomes 1014 in the bitmap's upward coordinates.
    CGContextTranslateCTM(context.get(), 0, height);
    CGContextScaleCTM(context.get(), 1, -1);
    return context;
}

void MapPan(benchmark::State& state) {
    PinMaker maker;
    auto map = make<MKMapView>(CGRectMake(0, 0, Width, Height));
    map->setDelegate(&maker);
    // Ten thousand places over a hundred by a hundred kilometres: some two hundred in sight.
    std::vector<CLLocationCoordinate2D> places;
    for (int i = 0; i < Annotations; ++i) {
        // 10007 and 10009 are primes above the number of annotations, so no two latitudes and no
        // two longitudes repeat, and every run gets the same scatter. For i = 1 the remainders are
        // 7919 and 4639, giving about 49.112, 2.526. The largest product, 9999 * 104729, still
        // fits a 32-bit int.
        const CLLocationCoordinate2D c = CLLocationCoordinate2DMake(48.4 + 0.9 * ((i * 7919) % 10007) / 10007.0,
                                                                    1.9 + 1.35 * ((i * 104729) % 10009) / 10009.0);
        places.push_back(c);
        map->addAnnotation(make<MKPointAnnotation>(c, NS("Place")).get());
    }
    map->setRegion(MKCoordinateRegionMake(CLLocationCoordinate2DMake(48.85, 2.35), MKCoordinateSpanMake(0.1, 0.12)));
    // Read back after setRegion because a map may widen the region asked for to fit its own shape.
    const MKMapRect start = map->visibleMapRect();
    const double mapPointsPerPoint = start.size.width / Width;
    Ref<CGContext> context = bitmapOver(nullptr, Width, Height, Width * 4);
    // One layout and one render before timing keep the first creation of pin views out of the
    // measured frames.
    map->layoutIfNeeded();
    map->layer()->renderInContext(context.get());

    // The baseline's pin: the same picture in a Cairo surface of its own.
    UIImage* pin = MKPinAnnotationView::pinImage(MKPinAnnotationColorRed);
    const int pinWidth = int(MKPinAnnotationView::Width), pinHeight = int(MKPinAnnotationView::Height);
    cairo_surface_t* pinSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pinWidth, pinHeight);
    {
        Ref<CGContext> pinContext = bitmapOver(cairo_image_surface_get_data(pinSurface), pinWidth, pinHeight,
                                               cairo_image_surface_get_stride(pinSurface));
        CGContextDrawImage(pinContext.get(), CGRectMake(0, 0, pinWidth, pinHeight), pin->CGImage());
        // The drawing must have reached the shared memory before Cairo is told below that its
        // pixels changed behind its back.
        CGContextFlush(pinContext.get());
    }
    cairo_surface_mark_dirty(pinSurface);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_t* cr = cairo_create(surface);
    const CGRect all = CGRectMake(0, 0, Width, Height);

    double slowestFrame = 0;
    auto ours = [&] {
        // The previous pass left the map 60 frames away. Going back is laid out here, outside the
        // timed part.
        map->setVisibleMapRect(start);
        map->layoutIfNeeded();
        return vorn_bench::secondsOf([&] {
            for (int frame = 1; frame <= Frames; ++frame) {
                const double seconds = vorn_bench::secondsOf([&] {
                    MKMapRect shown = start;
                    // Each position is worked out from the start, not from the previous frame, so
                    // rounding does not add up. Frame 1 is 12 points right and 6 down, frame 60 is
                    // 720 right and 360 down.
                    shown.origin.x += frame * Step * mapPointsPerPoint;
                    shown.origin.y += frame * Step * mapPointsPerPoint / 2;
                    map->setVisibleMapRect(shown);
                    map->layoutIfNeeded();
                    // The same bitmap serves every frame, so the last picture has to be wiped
                    // first.
                    CGContextClearRect(context.get(), all);
                    map->layer()->renderInContext(context.get());
                    CGContextFlush(context.get());
                });
                slowestFrame = std::max(slowestFrame, seconds);
            }
        });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            constexpr double pi = std::numbers::pi;
            for (int frame = 1; frame <= Frames; ++frame) {
                const double originX = start.origin.x + frame * Step * mapPointsPerPoint;
                const double originY = start.origin.y + frame * Step * mapPointsPerPoint / 2;
                cairo_set_source_rgb(cr, 0.93, 0.92, 0.88);
                cairo_paint(cr);
                for (const CLLocationCoordinate2D& c : places) {
                    const double x = (c.longitude + 180) / 360 * MKMapSizeWorldWidth;
                    const double phi = c.latitude * pi / 180;
                    // The Mercator projection on a square world, hence the width used for y too.
                    // The equator falls at one half and y shrinks northwards: latitude 48.85 gives
                    // about 0.344 of the world's size.
                    const double y = (1 - std::log(std::tan(pi / 4 + phi / 2)) / pi) / 2 * MKMapSizeWorldWidth;
                    const double px = (x - originX) / mapPointsPerPoint, py = (y - originY) / mapPointsPerPoint;
                    // A pin hangs above its point, so a point up to one pin height below the
                    // bottom edge can still show, while one above the top edge cannot.
                    if (px < -pinWidth || px > Width + pinWidth || py < 0 || py > Height + pinHeight)
                        continue;
                    // The pin's bottom centre sits on the point. Rounding puts the picture on
                    // whole pixels, so Cairo need not resample it.
                    cairo_set_source_surface(cr, pinSurface, std::round(px - pinWidth / 2.0), std::round(py - pinHeight));
                    cairo_paint(cr);
                }
                cairo_surface_flush(surface);
            }
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    state.counters["max frame ms"] = slowestFrame * 1e3;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(pinSurface);
    // The delegate is a local object, so the map must not keep its address past this function.
    map->setDelegate(nullptr);
}

// Manual time makes the library count the seconds reported to it instead of the whole loop, which
// also holds the baseline and the resets.
BENCHMARK(MapPan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(RegionMonitoring)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The second field of each row repeats a name registered above, so a renamed benchmark must be
    // changed here as well.
    return vorn_bench::runWithRatios(argc, argv, {
        {"a map of 10,000 annotations panned over 60 frames, views reused, each frame rendered", "MapPan", "",
         "Cairo drawing the same pins at points projected directly", 2},
        {"100,000 fixes against 20 watched regions", "RegionMonitoring", "",
         "the same distances measured in a plain loop", 1.5},
    });
}
