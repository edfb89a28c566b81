/*
 * Equality takes both the weekday and the ordinal, the two fields the hash is built from, so equal
 * values hash alike; the description prints both.
 */
#include "calendar/JKWCalRepetitionDayOfWeek.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(JKWCalRepetitionDayOfWeek, NSObject)

bool JKWCalRepetitionDayOfWeek::isEqual(NSObject* other) {
    auto* day = cast<JKWCalRepetitionDayOfWeek>(other);
    return day && day->_dayOfTheWeek == _dayOfTheWeek && day->_weekNumber == _weekNumber;
}

Ref<NSString> JKWCalRepetitionDayOfWeek::description() {
    return NSString::stringWithFormat(NS("JKWCalRepetitionDayOfWeek %d with offset %d"), _dayOfTheWeek, _weekNumber);
}
