#pragma once
// Helpers for the calendar tests: bytes and strings in and out, local dates, and the fields of a
// repetition record. The tests run in one fixed zone with summer time (CalendarTestZone_test.cpp
// sets it before any test), so local dates mean the same on every machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/JKWCalRepetition.h"
#include "foundation/TestSupport/BytesAndText.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSTimeZone.h"

namespace vorn_test {

inline const char* const calendarTestZone = "America/New_York";

// A moment given by its clock time in the current calendar.
inline Ref<NSDate> localDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(year);
    parts->setMonth(month);
    parts->setDay(day);
    parts->setHour(hour);
    parts->setMinute(minute);
    parts->setSecond(second);
    return NSCalendar::currentCalendar()->dateFromComponents(parts);
}

inline Ref<NSDate> utcDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    calendar->setTimeZone(NSTimeZone::timeZoneWithName(NS("UTC")));
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(year);
    parts->setMonth(month);
    parts->setDay(day);
    parts->setHour(hour);
    parts->setMinute(minute);
    parts->setSecond(second);
    return calendar->dateFromComponents(parts);
}

inline std::string describe(NSDate* date) { return date ? textOf(date->description()) : "<null>"; }

// "2015-02-02 09:30 w1" for a record, "ended" for day 0.
inline std::string describe(const JKWRepetitionInstance& r) {
    if (r.day == 0)
        return "ended";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d w%d", r.year, r.month, r.day, r.hour, r.minute,
                  r.weekday);
    return text;
}

// "2015-02-02 09:30" in the current calendar.
inline std::string describeLocal(int year, int month, int day, int hour = 0, int minute = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    return text;
}

// The rule from its text, started at the date; fails the test when the text is refused.
inline Ref<JKWCalRepetition> startedRule(const char* text, NSDate* start) {
    Ref<JKWCalRepetition> rule = JKWCalRepetition::initWithRRule(string(text));
    EXPECT_TRUE(rule) << text;
    if (rule)
        rule->setStartDate(start);
    return rule;
}

// The first count occurrences, described without their weekday; "ended" closes a rule that stops.
inline std::vector<std::string> occurrences(JKWCalRepetition* rule, int count) {
    std::vector<std::string> found;
    JKWRepetitionInstance r = rule->firstRepetitionInstance();
    for (int i = 0; i < count; ++i) {
        if (r.day == 0) {
            found.push_back("ended");
            break;
        }
        found.push_back(describeLocal(r.year, r.month, r.day, r.hour, r.minute));
        r = rule->nextRepetitionInstance(r);
    }
    return found;
}

}  // namespace vorn_test
