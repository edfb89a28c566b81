#pragma once
// A weekday (0 Sunday to 6 Saturday) with an optional ordinal within the month (0: every one),
// the immutable value by which weekdays pass in and out of a JKWCalRepetition.
#include "platform/Foundation/NSString.h"

class JKWCalRepetitionDayOfWeek : public NSObject {
    VORN_DECLARE_CLASS(JKWCalRepetitionDayOfWeek)
public:
    // initWithDayOfTheWeek:weekNumber:
    JKWCalRepetitionDayOfWeek(int32_t dayOfTheWeek, int32_t weekNumber)
        : _dayOfTheWeek(dayOfTheWeek), _weekNumber(weekNumber) {}

    [[nodiscard]]
    static Ref<JKWCalRepetitionDayOfWeek> dayOfWeek(int32_t dayOfTheWeek) { return dayOfWeek_weekNumber(dayOfTheWeek, 0); }
    [[nodiscard]] static Ref<JKWCalRepetitionDayOfWeek> dayOfWeek_weekNumber(int32_t dayOfTheWeek, int32_t weekNumber) {
        return make<JKWCalRepetitionDayOfWeek>(dayOfTheWeek, weekNumber);
    }

    int32_t dayOfTheWeek() const { return _dayOfTheWeek; }
    int32_t weekNumber() const { return _weekNumber; }

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return static_cast<NSUInteger>(_dayOfTheWeek ^ _weekNumber); }
    // "JKWCalRepetitionDayOfWeek 1 with offset 2"
    Ref<NSString> description() override;
    id copy() override { return this; }

private:
    int32_t _dayOfTheWeek;
    int32_t _weekNumber;
};
