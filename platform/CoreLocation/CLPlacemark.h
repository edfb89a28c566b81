#pragma once
// A named place: where it is, and its address as a dictionary under the address book's keys
// ("Street", "City", "State", "ZIP", "Country", "CountryCode"), with the parts read out.
#include "platform/CoreLocation/CLLocation.h"
#include "platform/Foundation/NSDictionary.h"

inline constexpr NSString* CLAddressStreetKey = NS("Street");
inline constexpr NSString* CLAddressCityKey = NS("City");
inline constexpr NSString* CLAddressStateKey = NS("State");
inline constexpr NSString* CLAddressZIPKey = NS("ZIP");
inline constexpr NSString* CLAddressCountryKey = NS("Country");
inline constexpr NSString* CLAddressCountryCodeKey = NS("CountryCode");

class CLPlacemark : public NSObject {
    VORN_DECLARE_CLASS(CLPlacemark)
public:
    CLPlacemark(NSString* name, CLLocation* location, NSDictionary* addressDictionary);
    // Another placemark's name, place and address.
    explicit CLPlacemark(const CLPlacemark* placemark)
        : CLPlacemark(placemark->_name.get(), placemark->_location.get(), placemark->_address.get()) {}

    NSString* name() const { return _name.get(); }
    CLLocation* location() const { return _location.get(); }
    NSDictionary* addressDictionary() const { return _address.get(); }
    NSString* thoroughfare() const { return part(CLAddressStreetKey); }
    NSString* locality() const { return part(CLAddressCityKey); }
    NSString* administrativeArea() const { return part(CLAddressStateKey); }
    NSString* postalCode() const { return part(CLAddressZIPKey); }
    NSString* country() const { return part(CLAddressCountryKey); }
    NSString* ISOcountryCode() const { return part(CLAddressCountryCodeKey); }

    Ref<NSString> description() override;

private:
    NSString* part(NSString* key) const;

    Ref<NSString> _name;
    Ref<CLLocation> _location;
    Ref<NSDictionary> _address;
};
