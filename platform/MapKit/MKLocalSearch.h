#pragma once
// Search for places by words ("cafe", "rue de rivoli") near a region, answered from the
// gazetteer (CLGazetteer.h): the places whose name, address or keywords hold every word, those
// inside the request's region when there are any, else all of them, in the gazetteer's order,
// with the region that bounds them. None found is MKErrorPlacemarkNotFound. The answer comes on
// a later turn of the main run loop; a cancelled search answers nothing. A search keeps itself
// alive until it has answered or been cancelled.
#include <functional>

#include "platform/MapKit/MKGeometry.h"
#include "platform/MapKit/MKPlacemark.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"

inline constexpr NSString* MKErrorDomain = NS("MKErrorDomain");
// The platform's numbers.
enum MKErrorCode : NSInteger {
    MKErrorUnknown = 1,
    MKErrorServerFailure = 2,
    MKErrorLoadingThrottled = 3,
    MKErrorPlacemarkNotFound = 4,
};

class MKLocalSearchRequest : public NSObject {
    VORN_DECLARE_CLASS(MKLocalSearchRequest)
public:
    NSString* naturalLanguageQuery() const { return _query.get(); }
    void setNaturalLanguageQuery(NSString* query) { _query = query; }
    MKCoordinateRegion region() const { return _region; }
    void setRegion(MKCoordinateRegion region) { _region = region; }

private:
    Ref<NSString> _query;
    MKCoordinateRegion _region{};
};

class MKLocalSearchResponse : public NSObject {
    VORN_DECLARE_CLASS(MKLocalSearchResponse)
public:
    MKLocalSearchResponse() = default;
    MKLocalSearchResponse(NSArray* mapItems, MKCoordinateRegion boundingRegion)
        : _mapItems(mapItems), _boundingRegion(boundingRegion) {}
    NSArray* mapItems() const { return _mapItems.get(); }
    MKCoordinateRegion boundingRegion() const { return _boundingRegion; }

private:
    Ref<NSArray> _mapItems = NSArray::array();
    MKCoordinateRegion _boundingRegion{};
};

using MKLocalSearchCompletionHandler = std::function<void(MKLocalSearchResponse* response, NSError* error)>;

class MKLocalSearch : public NSObject {
    VORN_DECLARE_CLASS(MKLocalSearch)
public:
    // Degrees of latitude and longitude around a single place found, for its bounding region.
    static constexpr CLLocationDegrees SinglePlaceSpan = 0.01;

    MKLocalSearch() = default;
    explicit MKLocalSearch(MKLocalSearchRequest* request) : _request(request) {}

    void startWithCompletionHandler(MKLocalSearchCompletionHandler completion);
    void cancel();
    bool isSearching() const { return static_cast<bool>(_completion); }

private:
    Ref<MKLocalSearchResponse> answer() const;

    Ref<MKLocalSearchRequest> _request;
    MKLocalSearchCompletionHandler _completion;
};
