#pragma once
// Addresses of places as the location screens show them: the address book's lines without the
// country, either kept on their lines or joined by ", " into one.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class CLPlacemark;

Ref<NSString> NearbyAddressLines(NSDictionary* addressDictionary);
Ref<NSString> NearbyOneLineAddress(NSDictionary* addressDictionary);
// Null without a placemark.
Ref<NSString> NearbyOneLinePlacemarkAddress(CLPlacemark* placemark);
