/*
 * Wraps an ICU time zone together with a name. The factories turn a name, a fixed offset or the
 * host's setting into an ICU zone and hand it to the constructor; those that refuse their input
 * return null. One default zone serves the whole process and is read and replaced under one lock.
 */
#include "platform/Foundation/NSTimeZone.h"

#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <mutex>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSTimeZone, NSObject)

namespace {

icu::UnicodeString unicodeString(NSString* string) {
    std::u16string_view units = string->characters();
    return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

Ref<NSString> stringFromUnicode(const icu::UnicodeString& text) {
    return NSString::stringWithCharacters_length(text.getBuffer(), static_cast<NSUInteger>(text.length()));
}

struct DefaultZone {
    std::mutex lock;
    Ref<NSTimeZone> zone;
};

// Allocated once and not deleted, so the lock and the zone stay usable while other statics are
// destroyed at exit.
DefaultZone& defaultZone() {
    static DefaultZone* const shared = new DefaultZone;
    return *shared;
}

}  // namespace

NSTimeZone::NSTimeZone(std::unique_ptr<icu::TimeZone> zone, NSString* name) : _zone(std::move(zone)), _name(name) {}

NSTimeZone::~NSTimeZone() = default;

Ref<NSTimeZone> NSTimeZone::timeZoneWithName(NSString* name) {
    if (!name || name->length() == 0)
        return nullptr;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicodeString(name)));
    // ICU answers an unrecognised name with its unknown zone, which behaves like GMT; without this
    // comparison a misspelt name would pass for GMT.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return nullptr;
    return make<NSTimeZone>(std::move(zone), name);
}

Ref<NSTimeZone> NSTimeZone::timeZoneForSecondsFromGMT(NSInteger seconds) {
    constexpr NSInteger limit = 18 * 3600;
    if (seconds < -limit || seconds > limit)
        return nullptr;
    // The sign is written apart from the digits: -12600 gives 3 and 30, named GMT-0330. Odd
    // seconds, as in 3630, are missing from the name but kept in the offset.
    NSInteger magnitude = std::abs(seconds);
    Ref<NSString> name = NSString::stringWithFormat(NS("GMT%C%02d%02d"), seconds < 0 ? u'-' : u'+',
                                                    magnitude / 3600, magnitude / 60 % 60);
    auto zone = std::make_unique<icu::SimpleTimeZone>(seconds * 1000, unicodeString(name));
    return make<NSTimeZone>(std::move(zone), name);
}

Ref<NSTimeZone> NSTimeZone::timeZoneWithAbbreviation(NSString* abbreviation) {
    if (!abbreviation)
        return nullptr;
    if (abbreviation->isEqualToString(NS("UTC")) || abbreviation->isEqualToString(NS("GMT")))
        return timeZoneWithName(abbreviation);
    return nullptr;
}

Ref<NSTimeZone> NSTimeZone::defaultTimeZone() {
    DefaultZone& shared = defaultZone();
    std::lock_guard guard(shared.lock);
    if (!shared.zone) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        // Cloned because getGMT() returns a zone that ICU owns.
        if (*zone == icu::TimeZone::getUnknown())
            zone.reset(icu::TimeZone::getGMT()->clone());
        icu::UnicodeString id;
        zone->getID(id);
        shared.zone = make<NSTimeZone>(std::move(zone), stringFromUnicode(id));
    }
    return shared.zone;
}

void NSTimeZone::setDefaultTimeZone(NSTimeZone* zone) {
    DefaultZone& shared = defaultZone();
    std::lock_guard guard(shared.lock);
    // Null clears the setting, so the next defaultTimeZone() detects the host's zone again.
    shared.zone = zone;
}

NSInteger NSTimeZone::secondsFromGMTForDate(NSDate* date) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t rawOffset = 0, dstOffset = 0;
    // ICU counts in milliseconds; false says the moment is given in GMT, not local time.
    _zone->getOffset(date->timeIntervalSince1970() * 1000.0, false, rawOffset, dstOffset, status);
    return U_SUCCESS(status) ? (rawOffset + dstOffset) / 1000 : 0;
}

NSInteger NSTimeZone::secondsFromGMT() const { return secondsFromGMTForDate(NSDate::date()); }

Ref<NSString> NSTimeZone::description() {
    return NSString::stringWithFormat(NS("%@ (offset %d)"), _name, secondsFromGMT());
}

bool NSTimeZone::isEqual(NSObject* other) {
    auto* zone = cast<NSTimeZone>(other);
    return zone && (zone == this || (_name->isEqualToString(zone->_name) && *_zone == *zone->_zone));
}

// Equal zones have equal names, so the name's hash agrees with isEqual().
NSUInteger NSTimeZone::hash() { return _name->hash(); }
