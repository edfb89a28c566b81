// Location contexts at the size of a large library: 1,000 contexts with exact places in a grid
// over a city, each with an arrival alert and an available action, and 200 contexts that search
// for businesses by keyword, in one store.
//
// FallbackLocationUpdate: region monitoring in its significant-change fallback (the system
// watches 20 regions and refuses the rest) hears one location update: it checks the contexts
// left without a region, re-registers the regions nearest first and handles the refusals that
// follow on the main loop (/Vornix), against computing the same 1,000 distances with
// distanceFromLocation in a loop (/Baseline).
//
// NearbyContextsFind: the nearby contexts manager finds every context with a place and measures
// each distance, the search places through a one-result business search (/Vornix), against
// the same 1,000 distances and 200 gazetteer queries with their nearest match made directly
// (/Baseline).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Nearby/NearbyContextsManager.h"
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"
#include "bench/StoreNearbyDelegate.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/CoreLocation/CLGazetteer.h"
#include "platform/CoreLocation/CLLocationService.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication.h"

namespace {

constexpr int ExactPlaces = 1000;
constexpr int SearchPlaces = 200;
constexpr int Keywords = 20;
constexpr double Latitude = 48.80, Longitude = 2.25;
// About 1.1 km between neighbours of the grid, far more than the 200 m alert radius.
constexpr double GridStep = 0.01;
constexpr int GridColumns = 40;

// Integer division gives the row and the remainder the column: index 85 is row 2, column 5, at
// 48.82, 2.30. The 1,000 places fill 25 rows of 40.
CLLocationCoordinate2D gridPoint(int index) {
    return CLLocationCoordinate2DMake(Latitude + GridStep * (index / GridColumns), Longitude + GridStep * (index % GridColumns));
}

// Indexes wrap at 20, so 3 and 23 both give "kind3", and the 200 search contexts share each
// keyword ten at a time.
std::string keyword(int index) { return "kind" + std::to_string(index % Keywords); }

Ref<XMLDataStore> storeOfPlaces(xml_test::XMLTestDataStoreOwner* owner, NSURL* url) {
    Ref<XMLDataStore> store = vorn_bench::newStore(owner, url);
    Ref<NSError> error;
    TQMEditingContext* context = store->editingContext();
    Ref<NSNumber> yes = NSNumber::numberWithBool(true);
    for (int i = 0; i < ExactPlaces; ++i) {
        const std::string name = "place " + std::to_string(i);
        auto* made = cast<TQMContext>(tqm_test::insertNamedTestObject(context, TQMContextEntityName, name.c_str()));
        const CLLocationCoordinate2D at = gridPoint(i);
        setLocation(made, make<CLLocation>(at.latitude, at.longitude).get());
        setLocationNotificationTrigger(made, TQMContextLocationNotificationTriggerArriving);
        // An action is tied to each exact place because the fallback benchmark checks that the
        // coordinator's available contexts number exactly ExactPlaces.
        tqm_test::insertTestTask(context, ("action " + std::to_string(i)).c_str(),
                                 {{TQMInInboxKey, yes}, {TQMContextKey, made}});
    }
    // These contexts get a search text but no location, trigger or action. Giving them any of
    // these could add them to the coordinator's contexts and upset that exact count.
    for (int i = 0; i < SearchPlaces; ++i) {
        const std::string name = "search " + std::to_string(i);
        auto* made = cast<TQMContext>(tqm_test::insertNamedTestObject(context, TQMContextEntityName, name.c_str()));
        setLocationSearch(made, NSString::stringWithUTF8String(keyword(i)).get());
    }
    if (!store->saveTransaction(&error))
        vorn_bench::fail("cannot save", error);
    return store;
}

// One business of each keyword a few hundred metres from the reference point, and one of each
// far away that the 500 m search box leaves out.
Ref<CLGazetteer> businesses(CLLocationCoordinate2D reference) {
    Ref<NSMutableArray> records = NSMutableArray::array();
    for (int i = 0; i < 2 * Keywords; ++i) {
        // The first 20 records lie 0.0001 to 0.002 degrees north of the reference, about 11 to 220
        // m; the other 20 lie 0.05 to 1 degree north, from about 5.5 km. Records 3 and 23 share
        // "kind3", at roughly 44 m and 22 km, so the near one is the right answer for its keyword.
        const double offset = i < Keywords ? 0.0001 * (i + 1) : 0.05 * (i - Keywords + 1);
        Ref<NSMutableDictionary> record = NSMutableDictionary::dictionary();
        record->setObject_forKey(NSString::stringWithUTF8String("business " + std::to_string(i)).get(), NS("Name"));
        record->setObject_forKey(NSNumber::numberWithDouble(reference.latitude + offset).get(), NS("Latitude"));
        record->setObject_forKey(NSNumber::numberWithDouble(reference.longitude).get(), NS("Longitude"));
        record->setObject_forKey(NSDictionary::dictionaryWithObject_forKey(NS("Paris"), NS("City")).get(), NS("Address"));
        record->setObject_forKey(
            NSArray::arrayWithObjects({NSString::stringWithUTF8String(keyword(i))}).get(), NS("Keywords"));
        records->addObject(record.get());
    }
    return CLGazetteer::gazetteerWithPropertyList(records.get());
}

// A date in the past makes a pass handle what is ready without waiting for more. There are four
// passes because handling one event can queue another, which a later pass then picks up.
void runMainLoopOnce() {
    for (int pass = 0; pass < 4; ++pass)
        NSRunLoop::mainRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast().get());
}

// The objects both benchmarks share. Several are also registered as process-wide current instances
// through raw pointers, so this structure keeps them alive.
struct Places {
    Ref<xml_test::XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
    Ref<UIApplication> application;
    std::unique_ptr<vorn_bench::StoreNearbyDelegate> delegate;
    Ref<CLGazetteer> gazetteer;
    // Between grid points, so that no update arrives in an alert's radius.
    Ref<CLLocation> here = make<CLLocation>(Latitude + 5.5 * GridStep, Longitude + 7.5 * GridStep);
    // Seven rows and thirteen columns from the first point, roughly 12 km, so moving between the
    // two changes which places are nearest.
    Ref<CLLocation> there = make<CLLocation>(Latitude + 12.5 * GridStep, Longitude + 20.5 * GridStep);
    // The same coordinates as the stored contexts, ready made, so the baselines measure distances
    // without reading the store.
    std::vector<Ref<CLLocation>> exact;
};

Places& places() {
    // Built on the first call and never deleted, so the registered pointers stay valid until the
    // process ends and the second benchmark reuses the same store.
    static Places* const made = [] {
        auto* p = new Places();
        vorn_test::TemporaryFolder& folder = vorn_bench::benchHome("location-contexts-bench");
        CLLocationService& service = CLLocationService::shared();
        service.relaunch(true);
        service.setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
        Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("Bench.vornx")));
        p->owner = make<xml_test::XMLTestDataStoreOwner>(url);
        p->store = storeOfPlaces(p->owner, url);
        p->application = make<UIApplication>();
        UIApplication::setSharedApplication(p->application.get());
        p->delegate = std::make_unique<vorn_bench::StoreNearbyDelegate>(p->store->editingContext());
        NearbyAppDelegate::setCurrent(p->delegate.get());
        // The businesses are laid out around this point, so the search boxes find the near ones
        // when NearbyContextsFind measures from it too.
        p->gazetteer = businesses(p->here->coordinate());
        CLGazetteer::setShared(p->gazetteer.get());
        TQPreference::preferenceForKey(NS("EnableNearbyAlerts"))->setObjectValue(NSNumber::numberWithBool(true));
        TQPreference::preferenceForKey(NS("NearbyAlertDistance"))->setObjectValue(NSNumber::numberWithDouble(0.2));
        for (int i = 0; i < ExactPlaces; ++i)
            p->exact.push_back(make<CLLocation>(gridPoint(i).latitude, gridPoint(i).longitude));
        return p;
    }();
    return *made;
}

void FallbackLocationUpdate(benchmark::State& state) {
    Places& p = places();
    Ref<NearbyRegionMonitoringCoordinator> coordinator = NearbyRegionMonitoringCoordinator::coordinator();
    if (!coordinator)
        return state.SkipWithError("regions cannot be watched");
    coordinator->dataStoreDidOpen();
    // The loop is run before the checks so that work queued by opening the store has had its turn.
    // The checks then stop the benchmark if it would time something other than the fallback over
    // all 1,000 places.
    runMainLoopOnce();
    if (!coordinator->availableTaskContexts() || coordinator->availableTaskContexts()->count() != ExactPlaces)
        return state.SkipWithError("the coordinator does not watch every exact place");
    if (!coordinator->isMonitoringSignificantLocationChanges())
        return state.SkipWithError("the system took every region: no fallback");
    bool atHere = false;
    auto update = [&] {
        // Alternating the two points makes each update a real move. The baseline reads the same
        // flag and so measures from the point last delivered.
        atHere = !atHere;
        // The update is handed straight to the delegate method, with no manager, so the timing
        // leaves out the location service's own delivery.
        coordinator->locationManager_didUpdateLocations(nullptr, NSArray::arrayWithObject(atHere ? p.here : p.there).get());
        // Inside the timed function, so the refusals answered on the main loop count towards the
        // update.
        runMainLoopOnce();
    };
    // One untimed update first, so the first measured one starts from a known position and already
    // registered regions.
    update();
    auto ours = [&] { return vorn_bench::secondsOf(update); };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            CLLocation* fix = atHere ? p.here.get() : p.there.get();
            double sum = 0;
            for (const Ref<CLLocation>& place : p.exact)
                sum += fix->distanceFromLocation(place.get());
            // The sum is otherwise unused, and without this the compiler could drop the whole
            // loop.
            benchmark::DoNotOptimize(sum);
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    state.counters["watched regions"] = static_cast<double>(CLLocationService::shared().monitoredRegionList().size());
    // Checked again after the timing: had the fallback ended midway, the later updates would have
    // measured different work.
    if (!coordinator->isMonitoringSignificantLocationChanges())
        state.SkipWithError("the fallback stopped");
    coordinator->dataStoreWasRemoved();
}

void NearbyContextsFind(benchmark::State& state) {
    Places& p = places();
    Ref<NearbyContextsManager> manager = make<NearbyContextsManager>();
    manager->setRelativeToLocation(p.here.get());
    auto find = [&] {
        manager->findContexts();
        runMainLoopOnce();
    };
    // An untimed find whose result is checked below: all 1,200 contexts must be present with a
    // known distance, or the baseline's 1,000 distances and 200 queries would not be the same
    // work.
    find();
    size_t known = 0;
    Ref<NSArray> finding = manager->findingContexts();
    for (const id& object : *finding)
        known += cast<NearContext>(object.get())->hasKnownDistance() ? 1 : 0;
    if (finding->count() != ExactPlaces + SearchPlaces || known != finding->count())
        return state.SkipWithError("not every place was found and measured");
    auto ours = [&] { return vorn_bench::secondsOf(find); };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            double sum = 0;
            for (const Ref<CLLocation>& place : p.exact)
                sum += p.here->distanceFromLocation(place.get());
            for (int i = 0; i < SearchPlaces; ++i) {
                // Starting from infinity lets the first match replace it. A keyword can match both
                // its near and its far business, and the minimum keeps the near one.
                CLLocationDistance nearest = INFINITY;
                for (const Ref<CLPlacemark>& match :
                     p.gazetteer->placesMatchingText(NSString::stringWithUTF8String(keyword(i)).get()))
                    nearest = std::min(nearest, p.here->distanceFromLocation(match->location()));
                sum += nearest;
            }
            benchmark::DoNotOptimize(sum);
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
}

// Manual time is needed because the measured seconds come from the paired comparison, which runs
// the baseline within the same benchmark; the loop's own clock would count both sides.
BENCHMARK(FallbackLocationUpdate)
    ->Name("FallbackLocationUpdate/Vornix")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);
BENCHMARK(NearbyContextsFind)->Name("NearbyContextsFind/Vornix")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"one fallback location update over 1,000 watched contexts", "FallbackLocationUpdate/Vornix", "",
          "FallbackLocationUpdate/Baseline: the same 1,000 distances with distanceFromLocation", 3.0},
         {"finding and measuring 1,000 exact and 200 search places", "NearbyContextsFind/Vornix", "",
          "NearbyContextsFind/Baseline: the same distances and gazetteer queries made directly", 2.0}});
}
