#pragma once
// Short interval strings such as "~3d" (every three days, counted from the last time), "@1w"
// (weekly, on a fixed schedule) or "~1(s)w" (weekly, with a one-letter qualifier): a project's
// review interval and the older form of an action's repetition.
#include <cstdint>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

class NSCalendar;

enum TQMRepetitionUnit : int32_t {
    TQMRepetitionUnitMinute = 1,
    TQMRepetitionUnitHour = 2,
    TQMRepetitionUnitDay = 3,
    TQMRepetitionUnitWeek = 4,
    TQMRepetitionUnitMonth = 5,
    TQMRepetitionUnitYear = 6,
};

struct TQMRepetitionInterval {
    int32_t unit;
    int32_t count;
    uint8_t fixed;
    uint8_t qualifier;
};

// The flags word of the formatting and stepping functions: `fixed` in the low byte, the
// qualifier in the next.
constexpr uint32_t TQMRepetitionFlags(bool fixed, uint8_t qualifier) {
    return (fixed ? 1u : 0u) | (static_cast<uint32_t>(qualifier) << 8);
}

// False (leaving the record alone) for text outside the grammar or a count that is not positive;
// an overlong count saturates to the largest 32-bit value.
[[nodiscard]] bool TQMParseRepetitionString(NSString* string, TQMRepetitionInterval* outInterval);
// Null for a count of 0 or above 2147483646, or a unit outside 1 to 6. A qualifier that is not
// a letter is left out.
Ref<NSString> TQMFormatRepetitionString(int32_t unit, uint32_t count, uint32_t flags);
// Weekly, once, not fixed, no qualifier.
void TQMRepetitionIntervalDefault(TQMRepetitionInterval* outInterval);

// One field of the interval stored under the key; null when the value is missing or malformed.
Ref<NSNumber> TQMRepetitionUnitForKey(NSObject* object, NSString* key);
Ref<NSNumber> TQMRepetitionCountForKey(NSObject* object, NSString* key);
Ref<NSNumber> TQMRepetitionFixedForKey(NSObject* object, NSString* key);
// Rewrite one field of the stored interval (the default interval when there is none) through
// key-value coding; a result that cannot be formatted clears the value.
bool TQMSetRepetitionUnitForKey(NSObject* object, NSString* key, NSNumber* unit);
bool TQMSetRepetitionCountForKey(NSObject* object, NSString* key, NSNumber* count);
bool TQMSetRepetitionFixedForKey(NSObject* object, NSString* key, NSNumber* fixed);

// The first of start + i * count units (i = 1, 2, ...) that lies more than 59 seconds after the
// reference time. Every step starts again from the start, so month steps do not drift. The start
// time when the count is 0, the unit is unknown, the calendar cannot make a step, or 10000 steps
// do not reach past the reference.
NSTimeInterval TQMNextDateForRepetition(int32_t unit, uint32_t count, uint32_t flags, NSTimeInterval start,
                                        NSTimeInterval reference);
NSTimeInterval TQMNextDateForRepetitionInCalendar(int32_t unit, uint32_t count, uint32_t flags, NSTimeInterval start,
                                                  NSTimeInterval reference, NSCalendar* calendar);

// Key-value validation of an interval string: null passes, an empty string becomes null, text
// that does not parse fails with an error of the model's domain (code 2).
[[nodiscard]] bool TQMValidateRepetitionString(id* value, Ref<NSError>* outError);
