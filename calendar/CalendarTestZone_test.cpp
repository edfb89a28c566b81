// Every calendar test runs in one zone with summer time, set before the first test reads a
// local date (the date readers keep the calendar of their first call).
#include <gtest/gtest.h>

#include "calendar/TestSupport/CalendarTestSupport.h"

namespace {

class CalendarTestZone : public ::testing::Environment {
public:
    void SetUp() override {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(vorn_test::string(vorn_test::calendarTestZone)));
    }
};

const ::testing::Environment* const zone = ::testing::AddGlobalTestEnvironment(new CalendarTestZone);

}  // namespace
