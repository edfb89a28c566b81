/*
 * Looks each request up in the shared gazetteer at once and delivers the outcome later through the
 * main run loop. The request methods hand their matches to one helper, which ends any request
 * under way, stores the completion and queues a block that checks its request number before
 * answering.
 */
#include "platform/CoreLocation/CLGeocoder.h"

#include "platform/CoreLocation/CLError.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(CLGeocoder, NSObject)

void CLGeocoder::geocodeAddressString_completionHandler(NSString* address, CLGeocodeCompletionHandler completion) {
    answerLater(CLGazetteer::shared()->placesMatchingText(address), std::move(completion));
}

void CLGeocoder::geocodeAddressDictionary_completionHandler(NSDictionary* address,
                                                           CLGeocodeCompletionHandler completion) {
    answerLater(CLGazetteer::shared()->placesMatchingAddress(address), std::move(completion));
}

void CLGeocoder::reverseGeocodeLocation_completionHandler(CLLocation* location, CLGeocodeCompletionHandler completion) {
    // A null or invalid location leaves this empty, which is answered as no result.
    std::vector<Ref<CLPlacemark>> found;
    if (location && CLLocationCoordinate2DIsValid(location->coordinate()))
        if (Ref<CLPlacemark> place =
                CLGazetteer::shared()->nearestPlaceTo(location->coordinate(), CLGazetteer::ReverseGeocodingRadius))
            found.push_back(place);
    answerLater(std::move(found), std::move(completion));
}

void CLGeocoder::answerLater(std::vector<Ref<CLPlacemark>> found, CLGeocodeCompletionHandler completion) {
    // Must come before the new completion is stored, or it would cancel the new request instead of
    // the old one.
    cancelGeocode();
    _completion = std::move(completion);
    const unsigned request = ++_request;
    NSRunLoop::mainRunLoop()->performBlock([self = Ref<CLGeocoder>(this), request, found = std::move(found)] {
        if (self->_request != request || !self->_completion)
            return;
        CLGeocodeCompletionHandler completion = std::move(self->_completion);
        // Cleared before the call, so the completion can start another request on this geocoder.
        self->_completion = nullptr;
        if (found.empty()) {
            completion(nullptr, CLErrorWithCode(kCLErrorGeocodeFoundNoResult).get());
            return;
        }
        Ref<NSMutableArray> placemarks = NSMutableArray::array();
        for (const Ref<CLPlacemark>& place : found)
            placemarks->addObject(make<CLPlacemark>(place.get()).get());
        completion(placemarks.get(), nullptr);
    });
}

void CLGeocoder::cancelGeocode() {
    if (!_completion)
        return;
    // Makes the queued answer stale: request 1 cancelled moves the number to 2, and its block,
    // still holding 1, does nothing.
    ++_request;
    CLGeocodeCompletionHandler completion = std::move(_completion);
    _completion = nullptr;
    NSRunLoop::mainRunLoop()->performBlock([self = Ref<CLGeocoder>(this), completion = std::move(completion)] {
        completion(nullptr, CLErrorWithCode(kCLErrorGeocodeCanceled).get());
    });
}
