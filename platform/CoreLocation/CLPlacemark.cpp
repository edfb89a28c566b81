/*
 * Keeps a named place and reads single address parts from its dictionary; a null dictionary
 * becomes an empty one, so that lookups always have an object to ask.
 */
#include "platform/CoreLocation/CLPlacemark.h"

VORN_DEFINE_CLASS(CLPlacemark, NSObject)

CLPlacemark::CLPlacemark(NSString* name, CLLocation* location, NSDictionary* addressDictionary)
    : _name(name), _location(location), _address(addressDictionary ? Ref<NSDictionary>(addressDictionary) : NSDictionary::dictionary()) {}

NSString* CLPlacemark::part(NSString* key) const { return cast<NSString>(_address->objectForKey(key)); }

Ref<NSString> CLPlacemark::description() {
    return NSString::stringWithFormat(NS("%@, %@ @ %@"), _name.get(), _address.get(), _location.get());
}
