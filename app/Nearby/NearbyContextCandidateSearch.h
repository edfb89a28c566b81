#pragma once
// A local business search for a text around a location (a square of 500 m by 500 m) or within
// a map region. The places found go to the delegate nearest the region's centre first, at most
// findCount of them (0: all). Starting a search cancels the one in flight; a cancelled search
// reports nothing. Main thread only.
#include "app/Nearby/NearbyLocalSearchDelegate.h"
#include "platform/CoreLocation/CLLocation.h"
#include "platform/MapKit/MKLocalSearch.h"

class NearbyContextCandidateSearch : public NSObject {
    VORN_DECLARE_CLASS(NearbyContextCandidateSearch)
public:
    // Metres on each side of the square searched around a location.
    static constexpr CLLocationDistance BusinessSearchSide = 500;

    NearbyContextCandidateSearch() = default;
    ~NearbyContextCandidateSearch() override;

    void startBusinessSearch_relativeToLocation(NSString* query, CLLocation* location);
    void startAmbiguousSearch_relativeToRegion(NSString* query, MKCoordinateRegion region);
    void cancel();

    NSString* query() const { return _query.get(); }
    void setQuery(NSString* query);
    CLLocation* relativeLocation() const { return _relativeLocation.get(); }
    void setRelativeLocation(CLLocation* location) { _relativeLocation = location; }
    NSUInteger findCount() const { return _findCount; }
    void setFindCount(NSUInteger count) { _findCount = count; }
    NearbyLocalSearchDelegate* delegate() const { return _delegate; }
    void setDelegate(NearbyLocalSearchDelegate* delegate) { _delegate = delegate; }
    MKLocalSearch* localSearch() const { return _localSearch.get(); }
    void setLocalSearch(MKLocalSearch* search) { _localSearch = search; }

    // The map items ordered by their distance from the centre, nearest first, cut to the count
    // (0: all).
    static Ref<NSArray> nearestMapItems(NSArray* mapItems, CLLocationCoordinate2D center, NSUInteger count);

private:
    void startSearchInRegion(MKCoordinateRegion region);
    void searchCompleted(MKLocalSearch* search, MKCoordinateRegion region, MKLocalSearchResponse* response,
                         NSError* error);

    Ref<NSString> _query;
    Ref<CLLocation> _relativeLocation;
    Ref<MKLocalSearch> _localSearch;
    NSUInteger _findCount = 0;
    NearbyLocalSearchDelegate* _delegate = nullptr;
};
