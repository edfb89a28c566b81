/*
 * Refuses a null rule and turns down any other at the first feature that cannot be stepped; an
 * empty weekday list is no obstacle and passes.
 */
#include "model/JKWCalRepetition+TQMExtensions.h"

bool isRuleSupportedByVornix(JKWCalRepetition* self) {
    if (!self)
        return false;
    if (self->daysOfTheMonth()->count() || self->monthsOfTheYear()->count())
        return false;
    if (self->recurrenceCount() > 0 || self->endDate())
        return false;
    Ref<NSArray> weekdays = self->daysOfTheWeek();
    for (NSUInteger i = 0; i < weekdays->count(); ++i)
        if (cast<JKWCalRepetitionDayOfWeek>(weekdays->objectAtIndex(i))->weekNumber() != 0)
            return false;
    return true;
}
