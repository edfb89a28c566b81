#pragma once
// libical as an independent oracle: its expansion of a recurrence rule from a floating start
// (no zone), in the same "yyyy-mm-dd hh:mm" form as the tests' own occurrences.
#include <libical/ical.h>

#include <string>
#include <vector>

#include "calendar/TestSupport/CalendarTestSupport.h"

namespace vorn_test {

struct LocalStart {
    int year, month, day, hour, minute;
};

inline std::vector<std::string> libicalOccurrences(const std::string& rule, const LocalStart& start, int count) {
    icalerror_clear_errno();
    struct icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.c_str());
    EXPECT_EQ(icalerrno, ICAL_NO_ERROR) << "libical refuses " << rule;
    struct icaltimetype first = icaltime_null_time();
    first.year = start.year;
    first.month = start.month;
    first.day = start.day;
    first.hour = start.hour;
    first.minute = start.minute;
    std::vector<std::string> found;
    icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, first);
    EXPECT_TRUE(iterator) << rule;
    if (!iterator)
        return found;
    while (static_cast<int>(found.size()) < count) {
        struct icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next)) {
            found.push_back("ended");
            break;
        }
        found.push_back(describeLocal(next.year, next.month, next.day, next.hour, next.minute));
    }
    icalrecur_iterator_free(iterator);
    return found;
}

}  // namespace vorn_test
