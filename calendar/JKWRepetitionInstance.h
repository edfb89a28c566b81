#pragma once
// One occurrence of a repetition rule, passed by value. The stepping works on these calendar
// fields rather than on dates. A day of 0 means the rule has no more occurrences.
#include <cstdint>

struct JKWRepetitionInstance {
    int32_t occurrence = 0;  // 0 for the start date, one more at every step
    uint8_t second = 0;
    uint8_t minute = 0;
    uint8_t hour = 0;
    uint8_t day = 0;  // 1 to 31
    uint8_t weekday = 0;  // 0 (Sunday) to 6
    uint8_t month = 0;  // 1 to 12
    uint8_t daysInMonth = 0;
    int32_t year = 0;
};
