// A project's review dates and interval.
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRepetitionInterval.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNull.h"

namespace {

bool isNothing(NSObject* value) { return !value || cast<NSNull>(value); }

bool sameValue(NSObject* a, NSObject* b) {
    if (isNothing(a) || isNothing(b))
        return isNothing(a) && isNothing(b);
    return a->isEqual(b);
}

Ref<NSDate> startOfDay(NSDate* date) {
    return NSDate::dateWithTimeIntervalSinceReferenceDate(TQMStartOfDayAbsoluteTime(date->timeIntervalSinceReferenceDate()));
}

}  // namespace

id TQMProjectInfo::reviewRepetitionString() { return VYVObjectGetPrimitiveValueForKey(this, TQMReviewRepetitionStringKey); }

id TQMProjectInfo::lastReviewDate() { return VYVObjectGetPrimitiveValueForKey(this, TQMLastReviewDateKey); }

id TQMProjectInfo::nextReviewDate() { return VYVObjectGetPrimitiveValueForKey(this, TQMNextReviewDateKey); }

Ref<NSDate> TQMProjectInfo::calculatedNextReviewDate() { return calculatedNextReviewDateAfterDate(make<NSDate>()); }

Ref<NSDate> TQMProjectInfo::calculatedNextReviewDateAfterDate(NSDate* date) {
    id text = VYVObjectGetPrimitiveValueForKey(this, TQMReviewRepetitionStringKey);
    TQMRepetitionInterval interval;
    if (!TQMParseRepetitionString(cast<NSString>(text.get()), &interval))
        return nullptr;
    id base = VYVObjectGetPrimitiveValueForKey(this, TQMLastReviewDateKey);
    if (isNothing(base) && task())
        base = VYVObjectGetPrimitiveValueForKey(task(), TQMDateAddedKey);
    auto* baseDate = cast<NSDate>(base.get());
    if (!baseDate || !date)
        return nullptr;
    NSTimeInterval next = TQMNextDateForRepetition(
        interval.unit, static_cast<uint32_t>(interval.count), TQMRepetitionFlags(interval.fixed, interval.qualifier),
        baseDate->timeIntervalSinceReferenceDate(), TQMStartOfDayAbsoluteTime(date->timeIntervalSinceReferenceDate()));
    return NSDate::dateWithTimeIntervalSinceReferenceDate(TQMStartOfDayAbsoluteTime(next));
}

void TQMProjectInfo::setLastReviewDate(NSDate* date) {
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMLastReviewDateKey, date, nullptr))
        return;
    setNextReviewDate(nullptr);
}

void TQMProjectInfo::setNextReviewDate(NSDate* date) {
    Ref<NSDate> next = isNothing(date) ? calculatedNextReviewDate() : startOfDay(date);
    (void)VYVObjectSetPrimitiveValueIfChanged(this, TQMNextReviewDateKey, next, nullptr);
}

void TQMProjectInfo::setReviewRepetitionString(NSString* interval) {
    id stored = VYVObjectGetPrimitiveValueForKey(this, TQMReviewRepetitionStringKey);
    if (sameValue(stored, interval))
        return;
    Ref<NSDate> expected = calculatedNextReviewDate();
    id current = VYVObjectGetPrimitiveValueForKey(this, TQMNextReviewDateKey);
    (void)VYVObjectSetPrimitiveValueIfChanged(this, TQMReviewRepetitionStringKey, interval, nullptr);
    if (sameValue(expected, current))
        setNextReviewDate(nullptr);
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
