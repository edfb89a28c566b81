#pragma once
// The process-wide table of time-span units, made once: for each unit its words for people
// (looked up in the "TarvelFoundation" strings of the formatter's bundle, under the archive
// word), its fixed archive words, and how many seconds it lasts for a formatter.
#include "foundation/Formatters/TQTimeSpan.h"
#include "platform/Foundation/NSString.h"

struct TQTimeSpanUnitRecord {
    Ref<NSString> localizedSingular;
    Ref<NSString> localizedPlural;
    Ref<NSString> localizedAbbreviation;
    NSString* archiveSingular;
    NSString* archivePlural;
    NSString* archiveAbbreviation;
    // The formatter's hours for the unit, or null for hours, minutes and seconds.
    float (TQTimeSpanFormatter::*hoursPerUnit)() const;
    float fixedSeconds;
};

const TQTimeSpanUnitRecord& TQTimeSpanUnitRecordFor(TQTimeSpanUnit unit);
// The unit's length in hours and in seconds for the formatter; without one, standard work time.
float TQTimeSpanHoursPerUnit(TQTimeSpanUnit unit, const TQTimeSpanFormatter* formatter);
float TQTimeSpanSecondsPerUnit(TQTimeSpanUnit unit, const TQTimeSpanFormatter* formatter);
