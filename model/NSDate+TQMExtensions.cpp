#include "model/NSDate+TQMExtensions.h"

#include "platform/Foundation/NSCalendar.h"

namespace {

constexpr NSCalendarUnit dayUnits = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;

// The date rebuilt from the given fields only, or the date itself when the calendar fails.
Ref<NSDate> dateKeepingUnits(NSDate* date, NSCalendarUnit units) {
    if (!date)
        return nullptr;
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDateComponents> components = calendar->components_fromDate(units, date);
    Ref<NSDate> rebuilt = components ? calendar->dateFromComponents(components) : nullptr;
    return rebuilt ? rebuilt : Ref<NSDate>(date);
}

}  // namespace

NSTimeInterval TQMStartOfDayAbsoluteTime(NSTimeInterval time) {
    Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(time);
    return dateKeepingUnits(date, dayUnits)->timeIntervalSinceReferenceDate();
}

Ref<NSDate> beginningOfHour(NSDate* self) { return dateKeepingUnits(self, dayUnits | NSCalendarUnitHour); }

Ref<NSDate> beginningOfMinute(NSDate* self) {
    return dateKeepingUnits(self, dayUnits | NSCalendarUnitHour | NSCalendarUnitMinute);
}
