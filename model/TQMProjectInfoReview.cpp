// A project's review dates and interval.
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRepetitionInterval.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNull.h"

namespace {

// No value comes in two forms, a null pointer and the null object, and both must count as the
// same.
bool isNothing(NSObject* value) { return !value || cast<NSNull>(value); }

// Two missing values are equal and a missing one differs from any date or text, so isEqual is only
// asked of a real object.
bool sameValue(NSObject* a, NSObject* b) {
    if (isNothing(a) || isNothing(b))
        return isNothing(a) && isNothing(b);
    return a->isEqual(b);
}

// The date must not be null; setNextReviewDate checks that before it calls.
Ref<NSDate> startOfDay(NSDate* date) {
    return NSDate::dateWithTimeIntervalSinceReferenceDate(TQMStartOfDayAbsoluteTime(date->timeIntervalSinceReferenceDate()));
}

}  // namespace

id TQMProjectInfo::reviewRepetitionString() { return VYVObjectGetPrimitiveValueForKey(this, TQMReviewRepetitionStringKey); }

id TQMProjectInfo::lastReviewDate() { return VYVObjectGetPrimitiveValueForKey(this, TQMLastReviewDateKey); }

id TQMProjectInfo::nextReviewDate() { return VYVObjectGetPrimitiveValueForKey(this, TQMNextReviewDateKey); }

Ref<NSDate> TQMProjectInfo::calculatedNextReviewDate() { return calculatedNextReviewDateAfterDate(make<NSDate>()); }

namespace {

// The review interval and the date its steps count from: the last review, else the task's creation.
bool reviewIntervalAndBase(TQMProjectInfo* project, TQMRepetitionInterval* interval, NSTimeInterval* base) {
    // The outputs count only when the result is true: an interval can be parsed and still have no
    // date to step from.
    id text = VYVObjectGetPrimitiveValueForKey(project, TQMReviewRepetitionStringKey);
    if (!TQMParseRepetitionString(cast<NSString>(text.get()), interval))
        return false;
    id from = VYVObjectGetPrimitiveValueForKey(project, TQMLastReviewDateKey);
    if (isNothing(from) && project->task())
        from = VYVObjectGetPrimitiveValueForKey(project->task(), TQMDateAddedKey);
    auto* date = cast<NSDate>(from.get());
    if (!date)
        return false;
    *base = date->timeIntervalSinceReferenceDate();
    return true;
}

// Steps are counted from the base, not from the day asked about. With "~1m" and a last review on
// 31 January, the first step past 1 February is 28 February, and the first past 5 March is 31
// March.
Ref<NSDate> nextReviewDateFrom(const TQMRepetitionInterval& interval, NSTimeInterval base, NSTimeInterval startOfDay,
                               NSCalendar* calendar) {
    NSTimeInterval next = TQMNextDateForRepetitionInCalendar(
        interval.unit, static_cast<uint32_t>(interval.count), TQMRepetitionFlags(interval.fixed, interval.qualifier),
        base, startOfDay, calendar);
    // Cut back to midnight only after stepping, so the result can be the given day itself: a
    // review yesterday at 15:00 with a one-day interval steps to today at 15:00, which gives
    // today.
    return NSDate::dateWithTimeIntervalSinceReferenceDate(TQMStartOfDayAbsoluteTimeInCalendar(next, calendar));
}

}  // namespace

Ref<NSDate> TQMProjectInfo::calculatedNextReviewDateAfterDate(NSDate* date) {
    return calculatedNextReviewDateAfterDate_calendar(date, nullptr);
}

Ref<NSDate> TQMProjectInfo::calculatedNextReviewDateAfterDate_calendar(NSDate* date, NSCalendar* calendar) {
    TQMRepetitionInterval interval;
    NSTimeInterval base;
    if (!reviewIntervalAndBase(this, &interval, &base) || !date)
        return nullptr;
    // One calendar serves both the start of the day and the steps, so the two agree on where days
    // begin.
    Ref<NSCalendar> used = calendar ? Ref<NSCalendar>(calendar) : NSCalendar::currentCalendar();
    return nextReviewDateFrom(interval, base,
                              TQMStartOfDayAbsoluteTimeInCalendar(date->timeIntervalSinceReferenceDate(), used), used);
}

// Unlike the method above, it neither trims the time nor replaces a null calendar: the caller
// passes a start of day made with the same calendar.
Ref<NSDate> TQMProjectInfo::calculatedNextReviewDateAfterStartOfDay_calendar(NSTimeInterval startOfDay,
                                                                           NSCalendar* calendar) {
    TQMRepetitionInterval interval;
    NSTimeInterval base;
    if (!reviewIntervalAndBase(this, &interval, &base))
        return nullptr;
    return nextReviewDateFrom(interval, base, startOfDay, calendar);
}

void TQMProjectInfo::setLastReviewDate(NSDate* date) {
    // Setting the same date again stops here and so keeps a next review moved by hand.
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMLastReviewDateKey, date, nullptr))
        return;
    // The new last review must already be stored, as the calculation steps from it. A next review
    // moved by hand is replaced.
    setNextReviewDate(nullptr);
}

void TQMProjectInfo::setNextReviewDate(NSDate* date) {
    // Without a readable interval or a base date the calculation gives null, and the stored next
    // review is cleared.
    Ref<NSDate> next = isNothing(date) ? calculatedNextReviewDate() : startOfDay(date);
    (void)VYVObjectSetPrimitiveValueIfChanged(this, TQMNextReviewDateKey, next, nullptr);
}

void TQMProjectInfo::setReviewRepetitionString(NSString* interval) { setReviewRepetitionString_calendar(interval, nullptr); }

void TQMProjectInfo::setReviewRepetitionString_calendar(NSString* interval, NSCalendar* calendar) {
    id stored = VYVObjectGetPrimitiveValueForKey(this, TQMReviewRepetitionStringKey);
    if (sameValue(stored, interval))
        return;
    // Calculated before the new interval is stored, because it must show what the old one gives.
    Ref<NSDate> expected = calculatedNextReviewDateAfterDate_calendar(make<NSDate>(), calendar);
    id current = VYVObjectGetPrimitiveValueForKey(this, TQMNextReviewDateKey);
    (void)VYVObjectSetPrimitiveValueIfChanged(this, TQMReviewRepetitionStringKey, interval, nullptr);
    // Equal means the date followed the old interval: reviewed today, "~1w" gives a week from
    // today, and "~2w" then moves it to two weeks. Two missing dates are equal too, which is how
    // setDefaultAttributeValues gets a new project its first next review.
    if (sameValue(expected, current))
        (void)VYVObjectSetPrimitiveValueIfChanged(
            this, TQMNextReviewDateKey, calculatedNextReviewDateAfterDate_calendar(make<NSDate>(), calendar), nullptr);
}

bool TQMProjectInfo::validateReviewRepetitionString_error(id* value, Ref<NSError>* outError) {
    return TQMValidateRepetitionString(value, outError);
}

bool TQMProjectInfo::validateValue_forKey_error(id* value, NSString* key, Ref<NSError>* outError) {
    if (key && key->isEqualToString(TQMReviewRepetitionStringKey))
        return validateReviewRepetitionString_error(value, outError);
    return TQMObject::validateValue_forKey_error(value, key, outError);
}

Ref<NSNumber> TQMProjectInfo::reviewRepetitionUnit() { return TQMRepetitionUnitForKey(this, TQMReviewRepetitionStringKey); }

// Unit, count and the fixed flag have no storage of their own; they are parts of the interval's
// text, as the 3 in "@3d". The result is dropped, so a caller sees the outcome only by reading the
// field again.
void TQMProjectInfo::setReviewRepetitionUnit(NSNumber* unit) {
    (void)TQMSetRepetitionUnitForKey(this, TQMReviewRepetitionStringKey, unit);
}

Ref<NSNumber> TQMProjectInfo::reviewRepetitionCount() { return TQMRepetitionCountForKey(this, TQMReviewRepetitionStringKey); }

void TQMProjectInfo::setReviewRepetitionCount(NSNumber* count) {
    (void)TQMSetRepetitionCountForKey(this, TQMReviewRepetitionStringKey, count);
}

Ref<NSNumber> TQMProjectInfo::reviewRepetitionFixed() { return TQMRepetitionFixedForKey(this, TQMReviewRepetitionStringKey); }

void TQMProjectInfo::setReviewRepetitionFixed(NSNumber* fixed) {
    (void)TQMSetRepetitionFixedForKey(this, TQMReviewRepetitionStringKey, fixed);
}
