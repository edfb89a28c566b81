#pragma once
// The places geocoding and local search know, read from a property-list file: an array of
// dictionaries, each with "Name" (text), "Latitude" and "Longitude" (numbers, degrees),
// "Address" (a dictionary of texts under the placemark's address keys) and, for search,
// "Keywords" (an array of texts such as "cafe"). The file comes from outside: a record that is
// not one (a value of the wrong type, a coordinate off the globe, no name) is skipped and
// logged, and the rest counts.
//
// Text matches a place when every word of it appears in the place's name, address or keywords,
// ignoring case and accents. An address that no place matches as a whole finds the place it lies
// in: the shortest tail of its words, numbers left out, that matches places whose names hold its
// first word ("10 Downing Street, London" finds London). An address dictionary does the same for
// places that lack some of its parts: they are matched on the parts they have. The shared gazetteer is the main bundle's "Gazetteer.plist", or
// none; a test may put one of its own in its place.
#include <string>
#include <vector>

#include "platform/CoreLocation/CLPlacemark.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"

class CLGazetteer : public NSObject {
    VORN_DECLARE_CLASS(CLGazetteer)
public:
    // Metres within which reverse geocoding finds the nearest place.
    static constexpr CLLocationDistance ReverseGeocodingRadius = 2000;

    CLGazetteer() = default;
    // Null with an error when the file cannot be read or is no array.
    static Ref<CLGazetteer> gazetteerWithContentsOfFile_error(NSString* path, Ref<NSError>* outError);
    static Ref<CLGazetteer> gazetteerWithPropertyList(NSArray* records);

    static CLGazetteer* shared();
    static void setShared(CLGazetteer* gazetteer);

    const std::vector<Ref<CLPlacemark>>& places() const { return _places; }

    // In the file's order.
    std::vector<Ref<CLPlacemark>> placesMatchingText(NSString* text) const;
    // Every address part given (texts only) must match the place's part of the same key.
    std::vector<Ref<CLPlacemark>> placesMatchingAddress(NSDictionary* address) const;
    // The nearest place no farther than the radius, or null.
    Ref<CLPlacemark> nearestPlaceTo(CLLocationCoordinate2D coordinate, CLLocationDistance radius) const;

private:
    // The places whose search texts hold every word (folded), and whose names hold the first
    // one when asked.
    std::vector<Ref<CLPlacemark>> placesMatchingWords(const std::vector<std::u16string>& words,
                                                      bool nameHoldsFirstWord) const;

    std::vector<Ref<CLPlacemark>> _places;
    // Each place's name, address and keywords, and its name alone, folded as matching sees them.
    std::vector<std::u16string> _searchTexts;
    std::vector<std::u16string> _names;
};
