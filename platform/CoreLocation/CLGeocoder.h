#pragma once
// Turns text or an address into places and a location into the place there, from the shared
// gazetteer (CLGazetteer.h). Text may name several places: all come back, in the gazetteer's
// order. A location finds the nearest place within the gazetteer's reverse radius.
//
// One request at a time: the completion runs on a later turn of the main run loop with the
// placemarks, or with no placemarks and kCLErrorGeocodeFoundNoResult (8). Cancelling, or
// starting another request, ends the one under way: its completion runs once, with
// kCLErrorGeocodeCanceled (10), and never again. A geocoder keeps itself alive until its
// request has ended.
#include <functional>

#include "platform/CoreLocation/CLGazetteer.h"

using CLGeocodeCompletionHandler = std::function<void(NSArray* placemarks, NSError* error)>;

class CLGeocoder : public NSObject {
    VORN_DECLARE_CLASS(CLGeocoder)
public:
    CLGeocoder() = default;

    void geocodeAddressString_completionHandler(NSString* address, CLGeocodeCompletionHandler completion);
    void geocodeAddressDictionary_completionHandler(NSDictionary* address, CLGeocodeCompletionHandler completion);
    void reverseGeocodeLocation_completionHandler(CLLocation* location, CLGeocodeCompletionHandler completion);
    void cancelGeocode();
    bool isGeocoding() const { return static_cast<bool>(_completion); }

private:
    void answerLater(std::vector<Ref<CLPlacemark>> found, CLGeocodeCompletionHandler completion);

    CLGeocodeCompletionHandler _completion;
    // Tells a queued answer whether its request is still the one under way.
    unsigned _request = 0;
};
