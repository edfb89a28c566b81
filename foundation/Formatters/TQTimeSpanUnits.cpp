/*
 * Builds the unit table on first use and derives unit lengths from it. Years to days take their
 * hours from a formatter getter, or from the work-time defaults when there is no formatter; hours,
 * minutes and seconds have fixed lengths.
 */
#include "foundation/Formatters/TQTimeSpanUnits.h"

#include "foundation/Formatters/TQTimeSpanFormatter.h"
#include "platform/Foundation/NSBundle.h"

namespace {

// Indexed by unit, years to days; smaller units have no getter and never reach it.
constexpr float standardWorkHours[] = {1920, 160, 40, 8};

Ref<NSString> localizedWord(NSString* archiveWord) {
    return NSBundle::bundleForClass(TQTimeSpanFormatter::classObject())
        ->localizedStringForKey_value_table(archiveWord, NS(""), NS("TarvelFoundation"));
}

TQTimeSpanUnitRecord record(NSString* singular, NSString* plural, NSString* abbreviation,
                            float (TQTimeSpanFormatter::*hoursPerUnit)() const, float fixedSeconds) {
    return {localizedWord(singular), localizedWord(plural), localizedWord(abbreviation), singular, plural,
            abbreviation, hoursPerUnit, fixedSeconds};
}

}  // namespace

const TQTimeSpanUnitRecord& TQTimeSpanUnitRecordFor(TQTimeSpanUnit unit) {
    // Rows must follow the enum's order, because the unit is the index and isn't range-checked.
    // The localized words are looked up once and then kept.
    static const TQTimeSpanUnitRecord records[TQTimeSpanUnitCount] = {
        record(NS("year"), NS("years"), NS("y"), &TQTimeSpanFormatter::hoursPerYear, 0),
        record(NS("month"), NS("months"), NS("mo"), &TQTimeSpanFormatter::hoursPerMonth, 0),
        record(NS("week"), NS("weeks"), NS("w"), &TQTimeSpanFormatter::hoursPerWeek, 0),
        record(NS("day"), NS("days"), NS("d"), &TQTimeSpanFormatter::hoursPerDay, 0),
        record(NS("hour"), NS("hours"), NS("h"), nullptr, 3600),
        record(NS("minute"), NS("minutes"), NS("m"), nullptr, 60),
        record(NS("second"), NS("seconds"), NS("s"), nullptr, 1),
    };
    return records[unit];
}

float TQTimeSpanHoursPerUnit(TQTimeSpanUnit unit, const TQTimeSpanFormatter* formatter) {
    const TQTimeSpanUnitRecord& unitRecord = TQTimeSpanUnitRecordFor(unit);
    if (!unitRecord.hoursPerUnit)
        return unitRecord.fixedSeconds / 3600;
    return formatter ? (formatter->*unitRecord.hoursPerUnit)() : standardWorkHours[unit];
}

float TQTimeSpanSecondsPerUnit(TQTimeSpanUnit unit, const TQTimeSpanFormatter* formatter) {
    const TQTimeSpanUnitRecord& unitRecord = TQTimeSpanUnitRecordFor(unit);
    // Fixed units skip the detour through hours, which would round 1/3600 in float. A work day
    // gives 8 × 3600 = 28800.
    return unitRecord.hoursPerUnit ? TQTimeSpanHoursPerUnit(unit, formatter) * 3600 : unitRecord.fixedSeconds;
}
