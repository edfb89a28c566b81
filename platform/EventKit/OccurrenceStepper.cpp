/*
 * Turns a repeat rule into start times by setting the first occurrence's wall-clock fields, moved
 * on by a number of intervals, in an ICU calendar and converting the result back to seconds since
 * 2001. The constructor fixes the time zone; forEachOccurrence then jumps over steps that cannot
 * reach the range, walks on in order and hands overlapping starts to visit. The calendar is
 * working state that a walk overwrites, so two threads must not share one stepper.
 */
#include "platform/EventKit/OccurrenceStepper.h"

#include <unicode/gregocal.h>

#include <cmath>

namespace vorn_eventkit {

namespace {

constexpr double MillisecondsPerSecond = 1000.0;
// ICU counts milliseconds from 1970; the platform's dates count seconds from 2001.
constexpr double ReferenceDateIn1970 = 978307200.0;
constexpr double Hour = 3600, Day = 86400;

// The longest a step of each frequency can take, a change of the zone's offset included: no
// occurrence before (rangeStart - duration - start) / longest steps can reach the range.
double longestStep(EKRecurrenceFrequency frequency) {
    switch (frequency) {
    case EKRecurrenceFrequencyDaily: return Day + Hour;
    case EKRecurrenceFrequencyWeekly: return 7 * Day + Hour;
    case EKRecurrenceFrequencyMonthly: return 31 * Day + Hour;
    case EKRecurrenceFrequencyYearly: return 366 * Day + Hour;
    }
    return Day;
}

}  // namespace

OccurrenceStepper::OccurrenceStepper(NSTimeZone* zone) {
    UErrorCode status = U_ZERO_ERROR;
    Ref<NSTimeZone> timeZone = zone ? Ref<NSTimeZone>(zone) : NSTimeZone::defaultTimeZone();
    _calendar = std::make_unique<icu::GregorianCalendar>(timeZone->icuTimeZone(), status);
}

OccurrenceStepper::~OccurrenceStepper() = default;

void OccurrenceStepper::forEachOccurrence(NSTimeInterval start, NSTimeInterval duration, const EKRecurrenceRule& rule,
                                          NSTimeInterval rangeStart, NSTimeInterval rangeEnd,
                                          const std::function<void(NSTimeInterval)>& visit) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Calendar& calendar = *_calendar;
    calendar.setTime((start + ReferenceDateIn1970) * MillisecondsPerSecond, status);
    // Steps are counted from these first fields, not from the previous occurrence, so a monthly
    // event on the 31st does not drift after a short month.
    const int32_t year = calendar.get(UCAL_YEAR, status), month = calendar.get(UCAL_MONTH, status),
                  day = calendar.get(UCAL_DATE, status), hour = calendar.get(UCAL_HOUR_OF_DAY, status),
                  minute = calendar.get(UCAL_MINUTE, status), second = calendar.get(UCAL_SECOND, status),
                  millisecond = calendar.get(UCAL_MILLISECOND, status);
    if (U_FAILURE(status))
        return;

    const EKRecurrenceFrequency frequency = rule.frequency();
    const int64_t interval = rule.interval();
    NSDate* until = rule.recurrenceEnd() ? rule.recurrenceEnd()->endDate() : nullptr;
    const int64_t count = rule.recurrenceEnd() ? rule.recurrenceEnd()->occurrenceCount() : 0;
    // A step that can miss its day makes the k-th step differ from the k-th occurrence, which an
    // end by count counts: then every step from the first is walked.
    const bool stepsCanMiss = (frequency == EKRecurrenceFrequencyMonthly && day > 28) ||
                              (frequency == EKRecurrenceFrequencyYearly && month == UCAL_FEBRUARY && day == 29);
    int64_t step = 0;
    if (!(count > 0 && stepsCanMiss)) {
        // Dividing by the longest step can only skip too little. A daily event from 0 lasting 3600
        // s, with rangeStart 864000 (ten days), gives 860400 / 90000 = 9.56, so the walk begins at
        // step 9, one day before the first overlap.
        double skippable = std::floor((rangeStart - duration - start) / (longestStep(frequency) * interval));
        step = skippable > 0 ? static_cast<int64_t>(skippable) : 0;
    }
    // Steps were skipped only if there is no count or no step can miss its day, so the step number
    // is also the number of occurrences passed.
    int64_t occurrences = step;
    for (;; ++step) {
        if (count > 0 && occurrences >= count)
            return;
        const int64_t offset = step * interval;
        if (offset > INT32_MAX / 7)
            return;
        // Fields computed for the previous step would otherwise compete with the ones set here.
        calendar.clear();
        calendar.set(year, month, day, hour, minute, second);
        calendar.set(UCAL_MILLISECOND, millisecond);
        switch (frequency) {
        case EKRecurrenceFrequencyDaily: calendar.set(UCAL_DATE, day + static_cast<int32_t>(offset)); break;
        case EKRecurrenceFrequencyWeekly: calendar.set(UCAL_DATE, day + static_cast<int32_t>(offset * 7)); break;
        // ICU carries an out-of-range field over: month 11 (December) plus 2 becomes February of
        // the next year.
        case EKRecurrenceFrequencyMonthly: calendar.set(UCAL_MONTH, month + static_cast<int32_t>(offset)); break;
        case EKRecurrenceFrequencyYearly: calendar.set(UCAL_YEAR, year + static_cast<int32_t>(offset)); break;
        }
        const double occurrence = calendar.getTime(status) / MillisecondsPerSecond - ReferenceDateIn1970;
        // This is what ends a rule that has neither an end date nor a count.
        if (U_FAILURE(status) || occurrence >= rangeEnd)
            return;
        // An occurrence exactly at the end date still counts.
        if (until && occurrence > until->timeIntervalSinceReferenceDate())
            return;
        // One month after 31 January 2023 is set as 31 February, which ICU resolves to 3 March; 3
        // is not 31, so the step is passed over uncounted.
        if (stepsCanMiss && calendar.get(UCAL_DATE, status) != day)
            continue;
        ++occurrences;
        if (overlapsRange(occurrence, duration, rangeStart, rangeEnd))
            visit(occurrence);
    }
}

}  // namespace vorn_eventkit
