/*
 * Runs one map search at a time and reports the nearest results to its delegate. Both starts
 * cancel the running search, store the query and the reference location, and go through
 * startSearchInRegion; the answer comes back to searchCompleted, which drops it unless it belongs
 * to the current search. Results are ordered by distance from the centre of the searched region.
 */
#include "app/Nearby/NearbyContextCandidateSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(NearbyContextCandidateSearch, NSObject)

NearbyContextCandidateSearch::~NearbyContextCandidateSearch() { cancel(); }

// Keeps a copy, so that a mutable string changed by the caller later does not alter the stored
// query.
void NearbyContextCandidateSearch::setQuery(NSString* query) { _query = query ? cast<NSString>(query->copy()) : nullptr; }

void NearbyContextCandidateSearch::startBusinessSearch_relativeToLocation(NSString* query, CLLocation* location) {
    cancel();
    setQuery(query);
    _relativeLocation = location;
    // Without a location the region is centred on latitude 0, longitude 0.
    const CLLocationCoordinate2D center = location ? location->coordinate() : CLLocationCoordinate2D{};
    startSearchInRegion(MKCoordinateRegionMakeWithDistance(center, BusinessSearchSide, BusinessSearchSide));
}

void NearbyContextCandidateSearch::startAmbiguousSearch_relativeToRegion(NSString* query, MKCoordinateRegion region) {
    cancel();
    setQuery(query);
    _relativeLocation = make<CLLocation>(region.center.latitude, region.center.longitude);
    startSearchInRegion(region);
}

void NearbyContextCandidateSearch::cancel() {
    if (_localSearch)
        _localSearch->cancel();
    // Clearing the pointer also makes a late answer fail the identity check in searchCompleted.
    _localSearch = nullptr;
}

void NearbyContextCandidateSearch::startSearchInRegion(MKCoordinateRegion region) {
    auto request = make<MKLocalSearchRequest>();
    request->setNaturalLanguageQuery(_query.get());
    request->setRegion(region);
    _localSearch = make<MKLocalSearch>(request.get());
    // The search answers on a later turn of the loop; by then this object may have gone, which
    // cancels the search first.
    _localSearch->startWithCompletionHandler(
        [this, search = _localSearch.get(), region](MKLocalSearchResponse* response, NSError* error) {
            // The captured search pointer serves only to recognise the answer and is compared, not
            // dereferenced.
            searchCompleted(search, region, response, error);
        });
}

void NearbyContextCandidateSearch::searchCompleted(MKLocalSearch* search, MKCoordinateRegion region,
                                                   MKLocalSearchResponse* response, NSError* error) {
    if (search != _localSearch.get())
        return;
    // The delegate may release its last reference to this object during the callback. The current
    // search is cleared before the callback, so a new one started from inside it is not wiped out
    // afterwards.
    Ref<NearbyContextCandidateSearch> alive(this);
    _localSearch = nullptr;
    if (!_delegate)
        return;
    if (error) {
        _delegate->candidateSearch_didFailWithError(this, error);
        return;
    }
    // A missing response without an error is reported as an empty list with a zeroed region.
    Ref<NSArray> items = nearestMapItems(response ? response->mapItems() : nullptr, region.center, _findCount);
    _delegate->candidateSearch_didFindPlacemarks_boundingRegion(
        this, items.get(), response ? response->boundingRegion() : MKCoordinateRegion{});
}

Ref<NSArray> NearbyContextCandidateSearch::nearestMapItems(NSArray* mapItems, CLLocationCoordinate2D center,
                                                           NSUInteger count) {
    struct Measured {
        CLLocationDistance distance;
        id item;
    };
    std::vector<Measured> measured;
    auto centre = make<CLLocation>(center.latitude, center.longitude);
    if (mapItems)
        for (const id& item : *mapItems) {
            auto* mapItem = cast<MKMapItem>(item.get());
            CLLocation* at = mapItem && mapItem->placemark() ? mapItem->placemark()->location() : nullptr;
            // An item without a place cannot be measured: it goes after every measured one.
            const CLLocationDistance distance = at ? at->distanceFromLocation(centre.get()) : NAN;
            // NaN compares false with everything and would break the ordering the sort requires;
            // infinity sorts last.
            measured.push_back({std::isnan(distance) ? INFINITY : distance, item});
        }
    // Equal distances keep the order in which the items came. Distances 300, unknown and 120 with
    // a count of 2 give 120 and 300, and a count of 0 keeps all three.
    std::stable_sort(measured.begin(), measured.end(),
                     [](const Measured& a, const Measured& b) { return a.distance < b.distance; });
    if (count != 0 && measured.size() > count)
        measured.resize(count);
    Ref<NSMutableArray> nearest = NSMutableArray::array();
    for (const Measured& entry : measured)
        nearest->addObject(entry.item.get());
    return nearest;
}
