#pragma once
// What a business search tells its delegate: the places found, nearest first, with the region
// that bounds them, or the failure. The two optional reports are for delegates that run other
// kinds of search too; the business search itself never sends them.
#include "platform/MapKit/MKGeometry.h"

class NSArray;
class NSError;
class NearbyContextCandidateSearch;

class NearbyLocalSearchDelegate {
public:
    virtual ~NearbyLocalSearchDelegate() = default;
    // An array of MKMapItem, possibly empty.
    virtual void candidateSearch_didFindPlacemarks_boundingRegion(NearbyContextCandidateSearch* search,
                                                                  NSArray* mapItems,
                                                                  MKCoordinateRegion boundingRegion) = 0;
    virtual void candidateSearch_didFailWithError(NearbyContextCandidateSearch* search, NSError* error) = 0;
    virtual void candidateSearchFoundNoResultsForSearch(NearbyContextCandidateSearch*) {}
    virtual void candidateSearch_didFindAmbigousGeocodingResults(NearbyContextCandidateSearch*, NSArray*) {}
};
