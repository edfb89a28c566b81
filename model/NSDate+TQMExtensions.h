#pragma once
// Calendar arithmetic the task model needs, in the user's current calendar.
#include "platform/Foundation/NSDate.h"

// Midnight of the time's day; the time itself when the calendar cannot split or rebuild it.
NSTimeInterval TQMStartOfDayAbsoluteTime(NSTimeInterval time);
// The date rebuilt from its era, year, month, day and hour (and minute); null stays null.
Ref<NSDate> beginningOfHour(NSDate* self);
Ref<NSDate> beginningOfMinute(NSDate* self);
