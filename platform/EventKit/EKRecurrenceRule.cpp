/*
 * Turns a store dictionary into a repetition rule whose values are then only read through getters
 * and read-only properties. Frequency and interval are checked first, and a bad one yields null
 * before any end is built. The end is then taken from a date or, failing that, from a count.
 */
#include "platform/EventKit/EKRecurrenceRule.h"

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreValues.h"
#include "platform/Foundation/KeyValueCoding.h"

using namespace vorn_eventkit;

VORN_DEFINE_CLASS(EKRecurrenceEnd, NSObject)
VORN_PROPERTIES(EKRecurrenceEnd, VORN_READONLY_PROPERTY(endDate, &EKRecurrenceEnd::endDate),
                VORN_READONLY_PROPERTY(occurrenceCount, &EKRecurrenceEnd::occurrenceCount))
VORN_DEFINE_CLASS(EKRecurrenceRule, NSObject)
VORN_PROPERTIES(EKRecurrenceRule, VORN_READONLY_PROPERTY(frequency, &EKRecurrenceRule::frequency),
                VORN_READONLY_PROPERTY(interval, &EKRecurrenceRule::interval),
                VORN_READONLY_PROPERTY(recurrenceEnd, &EKRecurrenceRule::recurrenceEnd))

Ref<EKRecurrenceRule> EKRecurrenceRule::ruleWithStoreDictionary(NSDictionary* dictionary) {
    long long frequency = storeInteger(dictionary, RecurrenceFrequencyKey, -1);
    long long interval = storeInteger(dictionary, RecurrenceIntervalKey, 1);
    if (frequency < EKRecurrenceFrequencyDaily || frequency > EKRecurrenceFrequencyYearly || interval < 1 ||
        interval > 10000)
        return nullptr;
    Ref<EKRecurrenceEnd> end;
    // An end date wins: when both are stored, the count is dropped. A count of 0 or less leaves
    // the end null, so the rule repeats for ever, and 3000000000 is cut to 2147483647.
    long long count = storeInteger(dictionary, RecurrenceOccurrenceCountKey, 0);
    if (NSDate* endDate = storeValue<NSDate>(dictionary, RecurrenceEndDateKey))
        end = make<EKRecurrenceEnd>(endDate, 0);
    else if (count > 0)
        end = make<EKRecurrenceEnd>(nullptr, static_cast<NSUInteger>(std::min<long long>(count, 0x7fffffff)));
    return make<EKRecurrenceRule>(static_cast<EKRecurrenceFrequency>(frequency), static_cast<NSInteger>(interval),
                                  end.get());
}
