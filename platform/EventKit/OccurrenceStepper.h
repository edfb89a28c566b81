#pragma once
// The starts of a repeating event's occurrences, stepped on the wall clock of one time zone: a
// daily event at 9:00 stays at 9:00 across a change of the zone's offset. A monthly or yearly
// step that lands on a day the month lacks (the 31st, the 29th of February) is no occurrence,
// and does not count towards an end by count.
#include <functional>
#include <memory>

#include "platform/EventKit/EKRecurrenceRule.h"
#include "platform/Foundation/NSTimeZone.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace vorn_eventkit {

// Whether an item from start lasting duration seconds overlaps [rangeStart, rangeEnd): it
// starts before the range ends and ends after the range starts; an item of no length counts
// when it lies in the range.
inline bool overlapsRange(NSTimeInterval start, NSTimeInterval duration, NSTimeInterval rangeStart,
                          NSTimeInterval rangeEnd) {
    return start < rangeEnd && (start + duration > rangeStart || (duration == 0 && start >= rangeStart));
}

class OccurrenceStepper {
public:
    // The device's zone when zone is null.
    explicit OccurrenceStepper(NSTimeZone* zone);
    ~OccurrenceStepper();
    OccurrenceStepper(const OccurrenceStepper&) = delete;
    OccurrenceStepper& operator=(const OccurrenceStepper&) = delete;

    // Calls visit with the start (seconds since the reference date) of each occurrence of the
    // rule, the first at start, that overlaps the range, in order.
    void forEachOccurrence(NSTimeInterval start, NSTimeInterval duration, const EKRecurrenceRule& rule,
                           NSTimeInterval rangeStart, NSTimeInterval rangeEnd,
                           const std::function<void(NSTimeInterval)>& visit);

private:
    std::unique_ptr<icu::Calendar> _calendar;
};

}  // namespace vorn_eventkit
