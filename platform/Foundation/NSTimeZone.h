#pragma once
// A time zone: a named zone of the time-zone database, or a fixed offset from GMT. Backed by
// ICU; the zone's rules are read-only, so one zone may be shared by every thread.
#include <memory>

#include <unicode/uversion.h>

#include "platform/Foundation/NSObject.h"

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

class NSDate;
class NSString;

class NSTimeZone : public NSObject {
    VORN_DECLARE_CLASS(NSTimeZone)
public:
    NSTimeZone(std::unique_ptr<icu::TimeZone> zone, NSString* name);
    ~NSTimeZone() override;

    // Null when the database knows no zone of that name.
    [[nodiscard]] static Ref<NSTimeZone> timeZoneWithName(NSString* name);
    // Named "GMT+hhmm"; null beyond 18 hours either way.
    [[nodiscard]] static Ref<NSTimeZone> timeZoneForSecondsFromGMT(NSInteger seconds);
    // Null for an abbreviation the platform does not know.
    [[nodiscard]] static Ref<NSTimeZone> timeZoneWithAbbreviation(NSString* abbreviation);
    // The device's zone, unless setDefaultTimeZone replaced it for this process.
    [[nodiscard]] static Ref<NSTimeZone> defaultTimeZone();
    static void setDefaultTimeZone(NSTimeZone* zone);
    [[nodiscard]] static Ref<NSTimeZone> localTimeZone() { return defaultTimeZone(); }

    NSString* name() const { return _name; }
    NSInteger secondsFromGMTForDate(NSDate* date) const;
    NSInteger secondsFromGMT() const;
    const icu::TimeZone& icuTimeZone() const { return *_zone; }

    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    std::unique_ptr<icu::TimeZone> _zone;
    Ref<NSString> _name;
};
