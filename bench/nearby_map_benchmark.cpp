// NearbyMapRefresh: the nearby map refreshed with 500 contexts that have places and available
// actions: the context search from the position (each context measured), the report (pins
// ordered, the map's annotations replaced, their bubble views reused), against the same search
// by the contexts manager alone plus the same annotations replaced on a bare map view. The
// counter "pan max frame ms" is the slowest of 30 frames of a pan over the refreshed map, each
// laid out and rendered, against the 16 ms of a frame; "pan median frame ms" is their median,
// which a busy machine's one late frame does not move.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Nearby/NearbyMapController.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"
#include "bench/StoreNearbyDelegate.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSURL.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIApplication.h"

namespace {

// The check after the first refresh expects exactly this many pins, and the label in main states
// the number as text, so change them together.
constexpr int ContextCount = 500;
constexpr int PanFrames = 30;
// In screen points per frame: 30 frames move the map 360 points across and, at half the rate, 180
// down.
constexpr double PanStep = 12;
constexpr double Latitude = 48.85, Longitude = 2.35;

// Contexts spread over some five kilometres around the centre, each with one available action.
Ref<XMLDataStore> storeOfPlacedContexts(xml_test::XMLTestDataStoreOwner* owner, NSURL* url) {
    Ref<XMLDataStore> store = make<XMLDataStore>();
    Ref<NSError> error;
    if (!store->initWithOwner_liveFetchClass(owner, nullptr) ||
        !store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(url, false, nullptr,
                                                                                                  &error))
        vorn_bench::fail("cannot make the document", error);
    TQMEditingContext* context = store->editingContext();
    // A fixed seed gives the same places in every run. The unsigned arithmetic wraps at 32 bits by
    // definition. The first step gives 1193672923, whose last four digits make north 0.2923 - 0.5
    // = -0.2077, about a kilometre south of the centre.
    uint32_t seed = 108;
    for (int i = 0; i < ContextCount; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double north = static_cast<double>(seed % 10000) / 10000.0 - 0.5;
        seed = seed * 1664525u + 1013904223u;
        const double east = static_cast<double>(seed % 10000) / 10000.0 - 0.5;
        auto* placed = cast<TQMContext>(tqm_test::insertNamedTestObject(
            context, TQMContextEntityName, ("place " + std::to_string(i)).c_str(),
            {{TQMRankKey, NSNumber::numberWithInt(i).get()}}));
        // North and east lie from -0.5 to just under 0.5. At this latitude 0.045 degrees north and
        // 0.07 degrees east are each about 5 km, so a place is at most some 2.5 km off along
        // either axis and 3.6 km off at a corner.
        setLocation(placed, make<CLLocation>(Latitude + 0.045 * north, Longitude + 0.07 * east).get());
        // The search looks for contexts with available actions, so each place gets a task of its
        // own, with the flags that make it count set directly instead of through a project.
        tqm_test::insertTestTask(context, ("action " + std::to_string(i)).c_str(),
                                 {{TQMContextKey, placed},
                                  {TQMInInboxKey, NSNumber::numberWithBool(true)},
                                  {TQMEffectiveContainingProjectInfoActiveKey, NSNumber::numberWithBool(true)}});
    }
    if (!store->saveTransaction(&error))
        vorn_bench::fail("cannot save", error);
    return store;
}

// Keeps together what the benchmark needs alive: the delegate is made from the editing context of
// this store.
struct NearbyBench {
    Ref<xml_test::XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
    Ref<UIApplication> application;
    std::unique_ptr<vorn_bench::StoreNearbyDelegate> delegate;
};

// Built on the first call and then shared. The object is never deleted, so the shared application
// and the current delegate stay valid until the process ends.
NearbyBench& nearbyBench() {
    static NearbyBench* const made = [] {
        auto* b = new NearbyBench();
        vorn_test::TemporaryFolder& folder = vorn_bench::benchHome("nearby-map-bench");
        Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("Bench.vornx")));
        b->owner = make<xml_test::XMLTestDataStoreOwner>(url);
        b->store = storeOfPlacedContexts(b->owner, url);
        b->application = make<UIApplication>();
        UIApplication::setSharedApplication(b->application.get());
        b->delegate = std::make_unique<vorn_bench::StoreNearbyDelegate>(b->store->editingContext());
        NearbyAppDelegate::setCurrent(b->delegate.get());
        return b;
    }();
    return *made;
}

// Four bytes to a pixel and no padding between rows; the null data pointer makes Core Graphics
// allocate the memory.
Ref<CGContext> bitmap(int width, int height) {
    Ref<CGContext> context =
        CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, size_t(width) * 4,
                              CGColorSpaceCreateDeviceRGB().get(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Turns the bottom-left origin of a bitmap into the top-left one that layers draw with: in a
    // height of 100, y = 10 becomes -10 by the scale and 90 by the shift.
    CGContextTranslateCTM(context.get(), 0, height);
    CGContextScaleCTM(context.get(), 1, -1);
    return context;
}

void NearbyMapRefresh(benchmark::State& state) {
    // Called for its effect: the store and the current delegate must be in place before the map
    // controller is made.
    nearbyBench();
    Ref<CLLocation> position = make<CLLocation>(Latitude, Longitude);
    Ref<NearbyMapController> map = make<NearbyMapController>();
    map->initWithArchiveDictionary(nullptr);
    UIView* screen = map->view();
    MKMapView* mapView = map->mapView();
    NearbyContextsManager* manager = map->nearbyContextsManager();
    // Runs the search, then hands the result to the report method directly. The layout belongs to
    // the refresh, because annotation views may otherwise wait for a later pass and escape the
    // timing.
    auto refresh = [&] {
        map->_findContextsFromLocation(position.get());
        Ref<NSArray> found = manager->foundContexts();
        map->nearbyContextsManager_didFindNearbyContexts(manager, found.get());
        mapView->layoutIfNeeded();
    };
    // The region the map fits to these pins: 2.4 times the farthest within 100 km.
    constexpr CLLocationDistance Span = 2.4 * 3600;
    mapView->setRegion(MKCoordinateRegionMakeWithDistance(position->coordinate(), Span, Span));
    refresh();
    // With fewer pins the refresh would have less to do and its time would flatter it, so the run
    // stops here.
    if (static_cast<int>(map->nearContextAnnotations()->count()) != ContextCount)
        return state.SkipWithError("the map does not pin every context");
    size_t pinViews = 0;
    // The array is held in a variable of the loop because the range is taken through a reference
    // into it, which would not keep a temporary alive.
    for (Ref<NSArray> all = map->nearContextAnnotations(); const id& annotation : *all)
        pinViews += mapView->viewForAnnotation(annotation.get()) ? 1 : 0;
    state.counters["pin views"] = static_cast<double>(pinViews);

    // Same frame and region as the controller's map, so that both lay out the same pins over the
    // same area.
    Ref<MKMapView> bare = make<MKMapView>(mapView->frame());
    bare->setRegion(mapView->region());
    Ref<NearbyContextsManager> plain = make<NearbyContextsManager>();
    plain->setRelativeToLocation(position.get());
    auto ours = [&] { return vorn_bench::secondsOf(refresh); };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            plain->findContexts();
            Ref<NSArray> found = plain->foundContexts();
            // Last round's annotations go first, or they would pile up from one round to the next.
            bare->removeAnnotations(bare->annotations().get());
            bare->addAnnotations(found.get());
            bare->layoutIfNeeded();
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);

    const CGRect bounds = mapView->bounds();
    Ref<CGContext> context = bitmap(int(bounds.size.width), int(bounds.size.height));
    // The refreshed map as it stands on the screen before the finger moves.
    mapView->layer()->renderInContext(context.get());
    // Each frame is placed from this fixed start and not from the frame before, so rounding by the
    // map cannot add up along the pan.
    const MKMapRect start = mapView->visibleMapRect();
    const double mapPointsPerPoint = start.size.width / bounds.size.width;
    std::vector<double> frames;
    // Counts from 1, so that the first timed frame already shows a moved map.
    for (int frame = 1; frame <= PanFrames; ++frame) {
        frames.push_back(vorn_bench::secondsOf([&] {
            MKMapRect shown = start;
            shown.origin.x += frame * PanStep * mapPointsPerPoint;
            shown.origin.y += frame * PanStep * mapPointsPerPoint / 2;
            mapView->setVisibleMapRect(shown);
            mapView->layoutIfNeeded();
            CGContextClearRect(context.get(), bounds);
            mapView->layer()->renderInContext(context.get());
            CGContextFlush(context.get());
        }));
    }
    // Once sorted, the last entry is the slowest, and entry 15 of 30 is the upper of the two
    // middle ones.
    std::sort(frames.begin(), frames.end());
    state.counters["pan max frame ms"] = frames.back() * 1e3;
    state.counters["pan median frame ms"] = frames[frames.size() / 2] * 1e3;
    benchmark::DoNotOptimize(screen);
}

// The given name replaces the function's own, and the table in main looks the result up by it, so
// the two strings must match.
BENCHMARK(NearbyMapRefresh)->Name("NearbyMapRefresh/Vornix")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"a nearby map refresh with 500 near contexts: search, report, annotations with views reused",
          "NearbyMapRefresh/Vornix", "",
          "NearbyMapRefresh/Baseline: findContexts alone plus the same annotations on a bare map view", 2.0}});
}
