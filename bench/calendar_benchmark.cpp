// Expands 1,000 occurrences of a weekly rule on three weekdays with our stepping, beside
// libical's recurrence iterator on the same rule and start in the same run. The figure that
// matters is the ratio printed at the end: ours over libical's.
#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <cstdlib>

#include "bench/RatioReporter.h"
#include "calendar/JKWCalRepetition.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSTimeZone.h"

namespace {

constexpr int occurrenceCount = 1000;
constexpr const char* rule = "FREQ=WEEKLY;BYDAY=MO,WE,FR;WKST=MO";

Ref<NSDate> startDate() {
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(2015);
    parts->setMonth(1);
    parts->setDay(5);
    parts->setHour(9);
    return NSCalendar::currentCalendar()->dateFromComponents(parts);
}

// Reading the rule and setting its start are part of the work on both sides.
void OursWeeklyExpansion(benchmark::State& state) {
    Ref<NSString> text = NSString::stringWithUTF8String(rule);
    Ref<NSDate> start = startDate();
    for (auto _ : state) {
        Ref<JKWCalRepetition> repetition = JKWCalRepetition::initWithRRule(text);
        repetition->setStartDate(start);
        JKWRepetitionInstance instance = repetition->firstRepetitionInstance();
        for (int i = 1; i < occurrenceCount; ++i)
            instance = repetition->nextRepetitionInstance(instance);
        if (instance.day == 0)
            std::abort();
        benchmark::DoNotOptimize(instance);
    }
    state.SetItemsProcessed(state.iterations() * occurrenceCount);
}

void LibicalWeeklyExpansion(benchmark::State& state) {
    struct icaltimetype start = icaltime_from_string("20150105T090000");
    for (auto _ : state) {
        struct icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule);
        icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, start);
        struct icaltimetype occurrence = icaltime_null_time();
        for (int i = 0; i < occurrenceCount; ++i)
            occurrence = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(occurrence))
            std::abort();
        benchmark::DoNotOptimize(occurrence);
        icalrecur_iterator_free(iterator);
    }
    state.SetItemsProcessed(state.iterations() * occurrenceCount);
}

BENCHMARK(OursWeeklyExpansion)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibicalWeeklyExpansion)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // A fixed zone, so the figures do not depend on the machine's.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("America/New_York")));
    return vorn_bench::runWithRatios(argc, argv, 
        {{"weekly expansion of 1,000 occurrences", "OursWeeklyExpansion", "LibicalWeeklyExpansion", "libical", 3.0}});
}
