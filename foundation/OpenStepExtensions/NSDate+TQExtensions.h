#pragma once
// The fixed text forms of dates that the XML files, the iCalendar data, HTTP and the sync
// transaction names use, the shared UTC time zone and calendar, and small comparisons.
//
// Writers round to the millisecond; a fraction within half a millisecond of the next second is
// written as that next second, in every form, so that a date never reads back as 1.000 s short.
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSTimeZone.h"

// "2012-05-17T10:11:12.345Z", in UTC.
Ref<NSString> xmlString(NSDate* self);
// "2012-05-17" in the user's current calendar, taken afresh on every call.
Ref<NSString> xmlDateString(NSDate* self);
// "20120517T101112Z", in UTC.
Ref<NSString> icsDateString(NSDate* self);
// "20120517" in the user's current calendar, taken afresh on every call.
Ref<NSString> icsDateOnlyString(NSDate* self);
// "20120517101112", in UTC: the name of a sync transaction.
Ref<NSString> vornixSyncTransactionDateString(NSDate* self);
// "Thu, 17 May 2012 10:11:12 GMT", the fixed-length HTTP date.
Ref<NSString> descriptionWithHTTPFormat(NSDate* self);

// Blocks the calling thread until the date; returns at once for a date in the past.
void sleepUntilDate(NSDate* self);
bool isAfterDate(NSDate* self, NSDate* other);
bool isBeforeDate(NSDate* self, NSDate* other);

struct NSDate_TQExtensions {
    static NSTimeZone* UTCTimeZone();
    // Shared by every thread; callers must not change its settings.
    static NSCalendar* gregorianUTCCalendar();

    // The readers answer null for text they refuse.
    // An XML date-time of 1 to 100 ASCII characters: "yyyy-mm-ddThh:mm:ss", an optional fraction
    // of 1 to 9 digits, then "Z" (ending the text) or an offset "+hh:mm" / "-hh:mm".
    [[nodiscard]] static Ref<NSDate> initWithXMLString(NSString* string);
    // The same form from NUL-terminated bytes, of any length.
    [[nodiscard]] static Ref<NSDate> initWithXMLCString(const char* bytes);
    // "yyyy-mm-dd" at midnight in the user's calendar as it was at the first call.
    [[nodiscard]] static Ref<NSDate> initWithXMLDateString(NSString* string);
    // "yyyymmdd" at midnight in the user's calendar as it was at the first call.
    [[nodiscard]] static Ref<NSDate> initWithICSDateOnlyString(NSString* string);
    // "yyyymmddThhmmss" with or without a trailing "Z", always read as UTC.
    [[nodiscard]] static Ref<NSDate> initWithICSDateString(NSString* string);
};
