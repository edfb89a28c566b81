/*
 * Formats address dictionaries for display, either on several lines or on one.
 */
#include "app/Nearby/NearbyAddressFormatting.h"

#include "platform/AddressBook/ABAddressBook.h"
#include "platform/CoreLocation/CLPlacemark.h"

Ref<NSString> NearbyAddressLines(NSDictionary* addressDictionary) {
    return ABCreateStringWithAddressDictionary(addressDictionary, false);
}

Ref<NSString> NearbyOneLineAddress(NSDictionary* addressDictionary) {
    // Each line break becomes a comma and a space: "1 Main St" above "Paris" reads "1 Main St,
    // Paris".
    return NearbyAddressLines(addressDictionary)->stringByReplacingOccurrencesOfString_withString(NS("\n"), NS(", "));
}

Ref<NSString> NearbyOneLinePlacemarkAddress(CLPlacemark* placemark) {
    return placemark ? NearbyOneLineAddress(placemark->addressDictionary()) : nullptr;
}
