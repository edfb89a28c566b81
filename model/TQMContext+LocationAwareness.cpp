/*
 * Reads and writes a context's place through its key-value attributes, deriving type, coordinates
 * and texts anew on each call. The plain readers look at the context itself; the effective ones go
 * on to effectiveLocationParent when it has no place. The setters write prefixed texts into the
 * location name and the readers take them apart again, so both sides must keep the same form. A
 * null context counts as one without a place, and the setters ignore it.
 */
#include "model/TQMContext+LocationAwareness.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Preferences/TQPreference.h"
#include "model/CLLocation+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/CharacterSetSearch.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"

namespace {

// These texts are stored in the location name and matched literally, so they are not localized. If
// one changed, places saved with the old text would be read as plain addresses.
NSString* const AlwaysHereName = NS("Always Here");
NSString* const ContactPrefix = NS("Contact: ");
NSString* const ContactAddressMarker = NS("Address: ");
NSString* const SearchPrefix = NS("Search: ");
// Covers bits 0 and 1, the two that hold the trigger.
constexpr uint32_t TriggerBits = 3;

Ref<NSString> locationName(TQMContext* context) { return cast<NSString>(context->valueForKey(TQMLocationNameKey)); }
Ref<NSNumber> numberForKey(TQMContext* context, NSString* key) { return cast<NSNumber>(context->valueForKey(key)); }
// Tests presence alone: a latitude that is out of range or not finite still counts, and so keeps
// the context from inheriting a place.
bool hasLatitude(TQMContext* context) { return numberForKey(context, TQMLatitudeKey) != nullptr; }
// A place of its own: a name or a latitude.
bool hasOwnPlace(TQMContext* context) { return locationName(context) || hasLatitude(context); }

NSRange rangeOfLineBreak(NSString* text) {
    return rangeOfCharacterFromSet(text->characters(), NSCharacterSet::newlineCharacterSet(), 0,
                                   NSMakeRange(0, text->length()));
}

Ref<NSString> localizedDescription(NSString* english) {
    // The English text serves both as the lookup key and as the fallback when the table has no
    // translation.
    return NSBundle::mainBundle()->localizedStringForKey_value_table(english, english, nullptr);
}

Ref<NSString> locationTypeDescription(TQMContext* context) {
    switch (locationType(context)) {
    case TQMContextLocationTypeExact: return localizedDescription(NS("exact location"));
    case TQMContextLocationTypeAddress: return localizedDescription(NS("address"));
    case TQMContextLocationTypeContact: return localizedDescription(NS("contact"));
    case TQMContextLocationTypeAlwaysHere: return localizedDescription(NS("always consider this context nearby"));
    case TQMContextLocationTypeSearch: return localizedDescription(NS("search"));
    default: return localizedDescription(NS("no location set"));
    }
}

// Null for "always here" and for no place, which makes fullLocationDescription show the type
// alone.
Ref<NSString> locationValueDescription(TQMContext* context) {
    switch (locationType(context)) {
    case TQMContextLocationTypeExact: return latitudeLongitudeString(location(context));
    case TQMContextLocationTypeAddress: return locationAddress(context);
    case TQMContextLocationTypeContact: return locationContactName(context);
    case TQMContextLocationTypeSearch: return locationSearchString(context);
    default: return nullptr;
    }
}

}  // namespace

bool TQMContext_LocationAwareness::isFixedLocationType(NSInteger type) {
    return type == TQMContextLocationTypeExact || type == TQMContextLocationTypeAddress ||
           type == TQMContextLocationTypeContact;
}

// The name outranks the coordinates: "Always Here" with a latitude is still always here, and
// coordinates decide only when there is no name. Prefixes match exactly, so "search: cafe" and
// "Contact:Ann" fall through to address, as does an empty name.
NSInteger locationType(TQMContext* self) {
    if (!self)
        return TQMContextLocationTypeNone;
    Ref<NSString> name = locationName(self);
    if (!name)
        return hasLatitude(self) ? TQMContextLocationTypeExact : TQMContextLocationTypeNone;
    if (name->isEqual(AlwaysHereName))
        return TQMContextLocationTypeAlwaysHere;
    if (name->hasPrefix(ContactPrefix))
        return TQMContextLocationTypeContact;
    if (name->hasPrefix(SearchPrefix))
        return TQMContextLocationTypeSearch;
    return TQMContextLocationTypeAddress;
}

TQMContext* effectiveLocationParent(TQMContext* self) {
    if (!self || hasOwnPlace(self))
        return nullptr;
    // Parents arrive from other devices and may form a cycle: the walk stops at a repeat.
    std::vector<TQMContext*> visited{self};
    // The list starts with the context itself, so a loop A, B, A ends when the walk comes back to
    // A.
    for (TQMContext* parent = cast<TQMContext>(self->parent()); parent; parent = cast<TQMContext>(parent->parent())) {
        if (std::find(visited.begin(), visited.end(), parent) != visited.end())
            return nullptr;
        // The nearest placed ancestor ends the walk even if it has no usable coordinates; a search
        // place therefore hides an address further up.
        if (hasOwnPlace(parent))
            return parent;
        visited.push_back(parent);
    }
    return nullptr;
}

NSInteger effectiveLocationType(TQMContext* self) {
    if (!self)
        return TQMContextLocationTypeNone;
    if (hasOwnPlace(self))
        return locationType(self);
    // Without a placed ancestor this passes null, which locationType answers with none.
    return locationType(effectiveLocationParent(self));
}

bool isFixedLocationType(TQMContext* self) {
    // The type alone is not enough: an address with a latitude but no longitude has a fixed type
    // and no location.
    return TQMContext_LocationAwareness::isFixedLocationType(locationType(self)) && location(self);
}

bool isEffectiveFixedLocationType(TQMContext* self) {
    return TQMContext_LocationAwareness::isFixedLocationType(effectiveLocationType(self)) && effectiveLocation(self);
}

bool locationCoordinate(TQMContext* self, CLLocationCoordinate2D* coordinate) {
    if (!self)
        return false;
    Ref<NSNumber> latitude = numberForKey(self, TQMLatitudeKey);
    Ref<NSNumber> longitude = numberForKey(self, TQMLongitudeKey);
    if (!latitude || !longitude)
        return false;
    *coordinate = CLLocationCoordinate2DMake(latitude->doubleValue(), longitude->doubleValue());
    // The output is already written when this fails: a latitude of 90.5 lands in it and the result
    // is false. Callers may use the coordinate only after true; when a number is missing it is
    // left untouched.
    return CLLocationCoordinate2DIsValid(*coordinate);
}

Ref<CLLocation> location(TQMContext* self) {
    CLLocationCoordinate2D coordinate;
    if (!locationCoordinate(self, &coordinate))
        return nullptr;
    return make<CLLocation>(coordinate.latitude, coordinate.longitude);
}

void setLocation(TQMContext* self, CLLocation* location) {
    if (!self)
        return;
    // Keeping the name lets an address or contact place receive its point without turning into an
    // exact location.
    if (location) {
        const CLLocationCoordinate2D coordinate = location->coordinate();
        self->setValue_forKey(NSNumber::numberWithDouble(coordinate.latitude), TQMLatitudeKey);
        self->setValue_forKey(NSNumber::numberWithDouble(coordinate.longitude), TQMLongitudeKey);
        return;
    }
    // The name has to go as well, since a name left behind would still count as a place of its
    // own.
    self->setValue_forKey(nullptr, TQMLatitudeKey);
    self->setValue_forKey(nullptr, TQMLongitudeKey);
    self->setValue_forKey(nullptr, TQMLocationNameKey);
}

Ref<CLLocation> effectiveLocation(TQMContext* self) {
    if (!self)
        return nullptr;
    // A context with a latitude answers for itself, even if its coordinates are invalid and the
    // result is null.
    if (hasLatitude(self))
        return location(self);
    // A context with a name but no latitude ends up here too; it has a place of its own, so the
    // parent is null and nothing is inherited.
    TQMContext* parent = effectiveLocationParent(self);
    return parent ? location(parent) : nullptr;
}

void setLocationAddress(TQMContext* self, NSString* address) {
    if (self)
        self->setValue_forKey(address, TQMLocationNameKey);
}

void setLocationContact_withAddress(TQMContext* self, NSString* contactName, NSString* address) {
    // The format repeats ContactPrefix and ContactAddressMarker, by which locationAddress and
    // locationContactName split the text; change them together.
    if (self)
        self->setValue_forKey(NSString::stringWithFormat(NS("Contact: %@ Address: %@"), contactName, address),
                              TQMLocationNameKey);
}

void setLocationSearch(TQMContext* self, NSString* search) {
    // A null search clears the name, while an empty one stores the bare prefix and stays a search
    // place.
    if (self)
        self->setValue_forKey(search ? NSString::stringWithFormat(NS("%@%@"), SearchPrefix, search).get() : nullptr,
                              TQMLocationNameKey);
}

void setLocationAlwaysHere(TQMContext* self) {
    if (self)
        self->setValue_forKey(AlwaysHereName, TQMLocationNameKey);
}

Ref<NSString> locationAddress(TQMContext* self) {
    if (!self)
        return nullptr;
    Ref<NSString> name = locationName(self);
    // A name without the contact prefix is returned whole.
    if (!name || !name->hasPrefix(ContactPrefix))
        return name;
    // In "Contact: Ann Address: 1 Main St" the marker starts at 13 and is 9 long, so the address
    // begins at 22. The marker is tried before the line break, so a text with both is split at the
    // marker.
    const NSRange marker = name->rangeOfString(ContactAddressMarker);
    if (marker.location != NSNotFound)
        return name->substringFromIndex(NSMaxRange(marker));
    const NSRange lineBreak = rangeOfLineBreak(name);
    if (lineBreak.location != NSNotFound)
        return name->substringFromIndex(NSMaxRange(lineBreak));
    return nullptr;
}

Ref<NSString> locationContactName(TQMContext* self) {
    if (!self)
        return nullptr;
    Ref<NSString> name = locationName(self);
    if (!name || !name->hasPrefix(ContactPrefix))
        return nullptr;
    // With the prefix cut off first, the marker and line break are looked for in the name part
    // alone.
    Ref<NSString> rest = name->substringFromIndex(ContactPrefix->length());
    const NSRange marker = rest->rangeOfString(ContactAddressMarker);
    // The written form has a space before the marker, so "Ann " is trimmed to "Ann".
    if (marker.location != NSNotFound)
        return stringByRemovingSurroundingWhitespace(rest->substringToIndex(marker.location));
    const NSRange lineBreak = rangeOfLineBreak(rest);
    if (lineBreak.location != NSNotFound)
        return rest->substringToIndex(lineBreak.location);
    return rest;
}

Ref<NSString> locationSearchString(TQMContext* self) {
    Ref<NSString> name = self ? locationName(self) : nullptr;
    if (!name)
        return nullptr;
    // Keeps the cut below within the text: the bare prefix of 8 characters gives an empty string,
    // "Search: cafe" gives "cafe".
    if (name->length() <= SearchPrefix->length())
        return NS("");
    return name->substringFromIndex(SearchPrefix->length());
}

Ref<NSString> effectiveLocationSearchString(TQMContext* self) {
    if (!self)
        return nullptr;
    // An own name settles the answer. With a latitude alone, effectiveLocationParent is null and
    // so is the result.
    if (locationName(self))
        return locationSearchString(self);
    return locationSearchString(effectiveLocationParent(self));
}

NSInteger locationNotificationTrigger(TQMContext* self) {
    Ref<NSNumber> flags = self ? numberForKey(self, TQMNotificationFlagsKey) : nullptr;
    const uint32_t bits = flags ? flags->unsignedIntValue() : 0;
    if (bits & 1)
        return TQMContextLocationNotificationTriggerArriving;
    if (bits & 2)
        return TQMContextLocationNotificationTriggerLeaving;
    return TQMContextLocationNotificationTriggerNone;
}

void setLocationNotificationTrigger(TQMContext* self, NSInteger trigger) {
    if (!self)
        return;
    Ref<NSNumber> flags = numberForKey(self, TQMNotificationFlagsKey);
    // Clears the two trigger bits, then puts the new ones in: flags 5 with trigger 2 become 4,
    // then 6.
    const uint32_t bits = ((flags ? flags->unsignedIntValue() : 0) & ~TriggerBits) |
                          (static_cast<uint32_t>(trigger) & TriggerBits);
    self->setValue_forKey(NSNumber::numberWithUnsignedInt(bits), TQMNotificationFlagsKey);
    // Posted after the flags are stored, so an observer that reads the context finds the new
    // trigger. Clearing the trigger posts nothing.
    if (trigger != TQMContextLocationNotificationTriggerNone)
        NSNotificationCenter::defaultCenter()->postNotificationName_object(
            TQMContextLocationAwarenessSetTriggerNotification, nullptr);
}

Ref<NSString> fullLocationDescription(TQMContext* self) {
    Ref<NSString> type;
    Ref<NSString> value;
    getLocationTypeDescription_valueDescription(self, &type, &value);
    if (!value)
        return type;
    return NSString::stringWithFormat(NS("%@: %@"), type, value);
}

void getLocationTypeDescription_valueDescription(TQMContext* self, Ref<NSString>* typeDescription,
                                                 Ref<NSString>* valueDescription) {
    // Either output may be null when the caller wants just the other.
    if (typeDescription)
        *typeDescription = locationTypeDescription(self);
    if (valueDescription)
        *valueDescription = locationValueDescription(self);
}

double ContextOwnNotificationRadiusInMeters(TQMContext* context) {
    Ref<NSNumber> radius = context ? numberForKey(context, TQMRadiusKey) : nullptr;
    const double kilometres = radius ? radius->doubleValue() : 0;
    // The finiteness test is there for infinity, which is above 0; NaN would fail the comparison
    // anyway. A radius of 0.45 gives 450.
    return std::isfinite(kilometres) && kilometres > 0 ? kilometres * 1000 : 0;
}

double ContextNotificationRadiusInMeters(TQMContext* context) {
    if (const double own = ContextOwnNotificationRadiusInMeters(context); own > 0)
        return own;
    return TQPreference::preferenceForKey(NS("NearbyAlertDistance"))->doubleValue() * 1000;
}
