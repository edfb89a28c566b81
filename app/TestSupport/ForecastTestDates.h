#pragma once
// The forecast tests' dates: wall-clock times around 25 March 2026, in the current calendar (the
// tests set Berlin's time zone, whose clocks change that week).
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateComponents.h"

namespace forecast_test {

// The time on the day `dayOffset` days from 25 March 2026.
inline Ref<NSDate> at(NSInteger dayOffset, NSInteger hour, NSInteger minute = 0) {
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(2026);
    parts->setMonth(3);
    parts->setDay(25 + dayOffset);
    parts->setHour(hour);
    parts->setMinute(minute);
    return NSCalendar::currentCalendar()->dateFromComponents(parts);
}

}  // namespace forecast_test
