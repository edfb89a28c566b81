/*
 * Answers a place search from the shared gazetteer on a later turn of the main run loop. The
 * stored completion handler doubles as the state of the search: it is set while an answer is due,
 * and emptying it is all that cancelling takes.
 */
#include "platform/MapKit/MKLocalSearch.h"

#include <algorithm>

#include "platform/CoreLocation/CLGazetteer.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(MKLocalSearchRequest, NSObject)
VORN_DEFINE_CLASS(MKLocalSearchResponse, NSObject)
VORN_DEFINE_CLASS(MKLocalSearch, NSObject)

Ref<MKLocalSearchResponse> MKLocalSearch::answer() const {
    const std::vector<Ref<CLPlacemark>> found =
        CLGazetteer::shared()->placesMatchingText(_request ? _request->naturalLanguageQuery() : nullptr);
    std::vector<Ref<CLPlacemark>> chosen;
    if (_request) {
        const MKMapRect region = MKMapRectForCoordinateRegion(_request->region());
        for (const Ref<CLPlacemark>& place : found) {
            // Moves the place by whole worlds to the copy nearest the region's middle. With the
            // middle at 0.001 worlds and a place at 0.999, the shift is -1 and the place lands at
            // -0.001.
            MKMapPoint p = MKMapPointForCoordinate(place->location()->coordinate());
            // The region may run on past the world's east edge.
            p.x += MKMapSizeWorldWidth * std::round((MKMapRectGetMidX(region) - p.x) / MKMapSizeWorldWidth);
            if (MKMapRectContainsPoint(region, p))
                chosen.push_back(place);
        }
    }
    if (chosen.empty())
        chosen = found;
    if (chosen.empty())
        return nullptr;
    Ref<NSMutableArray> items = NSMutableArray::array();
    // The null rectangle adds nothing to a union, so the first place alone sets the bounds.
    MKMapRect bounds = MKMapRectNull;
    for (const Ref<CLPlacemark>& place : chosen) {
        auto placemark = make<MKPlacemark>(place.get());
        items->addObject(make<MKMapItem>(placemark.get()).get());
        const MKMapPoint p = MKMapPointForCoordinate(placemark->coordinate());
        bounds = MKMapRectUnion(bounds, MKMapRectMake(p.x, p.y, 0, 0));
    }
    MKCoordinateRegion bounding = MKCoordinateRegionForMapRect(bounds);
    bounding.span.latitudeDelta = std::max(bounding.span.latitudeDelta, SinglePlaceSpan);
    bounding.span.longitudeDelta = std::max(bounding.span.longitudeDelta, SinglePlaceSpan);
    return make<MKLocalSearchResponse>(items.get(), bounding);
}

void MKLocalSearch::startWithCompletionHandler(MKLocalSearchCompletionHandler completion) {
    if (isSearching() || !completion)
        return;
    _completion = std::move(completion);
    // The block's reference keeps the search alive until it runs, even if the caller has let go.
    NSRunLoop::mainRunLoop()->performBlock([self = Ref<MKLocalSearch>(this)] {
        if (!self->_completion)
            return;
        // Emptied before the handler is called, so the handler may start this search again.
        MKLocalSearchCompletionHandler completion = std::move(self->_completion);
        self->_completion = nullptr;
        Ref<MKLocalSearchResponse> response = self->answer();
        if (response)
            completion(response.get(), nullptr);
        else
            completion(nullptr, NSError::errorWithDomain_code_userInfo(MKErrorDomain, MKErrorPlacemarkNotFound, nullptr).get());
    });
}

void MKLocalSearch::cancel() { _completion = nullptr; }
