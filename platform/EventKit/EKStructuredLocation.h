#pragma once
// A place an alarm is tied to: its title and, when the store knows it, where it lies.
#include "platform/CoreLocation/CLLocation.h"

class EKStructuredLocation : public NSObject {
    VORN_DECLARE_CLASS(EKStructuredLocation)
public:
    EKStructuredLocation(NSString* title, CLLocation* geoLocation) : _title(title), _geoLocation(geoLocation) {}
    // A location without coordinates, or with coordinates that are no place on Earth, has no
    // geoLocation.
    [[nodiscard]] static Ref<EKStructuredLocation> locationWithStoreDictionary(NSDictionary* dictionary);

    NSString* title() const { return _title.get(); }
    CLLocation* geoLocation() const { return _geoLocation.get(); }

private:
    Ref<NSString> _title;
    Ref<CLLocation> _geoLocation;
};
