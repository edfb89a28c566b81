#pragma once
// A context's place: where it is ("latitude", "longitude"), how it was chosen ("locationName":
// an address, "Contact: <name> Address: <address>", "Search: <text>" or "Always Here"), how far
// its alerts reach ("radius", kilometres) and whether it alerts on arriving or leaving (bits 0
// and 1 of "notificationFlags"). The place type is derived from "locationName" and "latitude",
// never stored. A subcontext without a place of its own takes its nearest placed ancestor's.
//
// Places arrive from other devices: coordinates that are no place on Earth (not finite, or
// outside ±90 / ±180) give no location, and a radius that is negative or not finite counts as 0.
// Main thread, as the model.
#include "platform/CoreLocation/CLLocation.h"

class TQMContext;

enum TQMContextLocationType : NSInteger {
    TQMContextLocationTypeNone = 0,
    TQMContextLocationTypeExact = 1,
    TQMContextLocationTypeAddress = 2,
    TQMContextLocationTypeContact = 3,
    TQMContextLocationTypeAlwaysHere = 4,
    TQMContextLocationTypeSearch = 5,
};

enum TQMContextLocationNotificationTrigger : NSInteger {
    TQMContextLocationNotificationTriggerNone = 0,
    TQMContextLocationNotificationTriggerArriving = 1,
    TQMContextLocationNotificationTriggerLeaving = 2,
};

// Posted (no object, no user information) each time a non-zero trigger is set.
inline constexpr NSString* TQMContextLocationAwarenessSetTriggerNotification =
    NS("TQMContextLocationAwarenessSetTriggerNotification");

struct TQMContext_LocationAwareness {
    // Exact, address and contact: places with a point of their own. False for any other value.
    static bool isFixedLocationType(NSInteger type);
};

NSInteger locationType(TQMContext* self);
// The own type when the context has a place, else its parent's effective type.
NSInteger effectiveLocationType(TQMContext* self);
// A fixed type with a location.
bool isFixedLocationType(TQMContext* self);
bool isEffectiveFixedLocationType(TQMContext* self);

// Null unless both coordinates are present and make a place on Earth.
Ref<CLLocation> location(TQMContext* self);
// The coordinate of location, without making a location; false when location is null.
bool locationCoordinate(TQMContext* self, CLLocationCoordinate2D* coordinate);
// A location stores its coordinate and leaves "locationName"; null clears the coordinates and
// "locationName" (radius, altitude and flags stay).
void setLocation(TQMContext* self, CLLocation* location);
Ref<CLLocation> effectiveLocation(TQMContext* self);
// Null for a context with a place of its own; else the nearest ancestor that has one.
TQMContext* effectiveLocationParent(TQMContext* self);

void setLocationAddress(TQMContext* self, NSString* address);
void setLocationContact_withAddress(TQMContext* self, NSString* contactName, NSString* address);
void setLocationSearch(TQMContext* self, NSString* search);
void setLocationAlwaysHere(TQMContext* self);
// The address of an address or contact place (the older contact form "Contact: <name>\n<address>"
// is read too); null when there is none.
Ref<NSString> locationAddress(TQMContext* self);
Ref<NSString> locationContactName(TQMContext* self);
// The text of a search place.
Ref<NSString> locationSearchString(TQMContext* self);
Ref<NSString> effectiveLocationSearchString(TQMContext* self);

// Arriving when bit 0 is set (it wins over bit 1), leaving when bit 1 is, else none.
NSInteger locationNotificationTrigger(TQMContext* self);
// Replaces bits 0 and 1 and keeps the others.
void setLocationNotificationTrigger(TQMContext* self, NSInteger trigger);

// "address: 1 Main St", or the type alone when the place has no value to show.
Ref<NSString> fullLocationDescription(TQMContext* self);
void getLocationTypeDescription_valueDescription(TQMContext* self, Ref<NSString>* typeDescription,
                                                 Ref<NSString>* valueDescription);

// The alert radius in metres: the context's "radius" (kilometres) when it is above 0, else the
// preference "NearbyAlertDistance" (kilometres).
double ContextNotificationRadiusInMeters(TQMContext* context);
// The first half of that: the context's own radius in metres, 0 when the preference applies.
double ContextOwnNotificationRadiusInMeters(TQMContext* context);
