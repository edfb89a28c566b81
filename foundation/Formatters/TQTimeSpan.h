#pragma once
// A duration held as seven separate amounts (years, months, weeks, days, hours, minutes and
// seconds). Its length in seconds depends on the hours a day, week, month and year count for
// the formatter that made it, which the span keeps.
#include <array>

#include "platform/Foundation/NSObject.h"

class NSString;
class TQTimeSpanFormatter;

// The unit indexes of a span's amounts, largest first.
enum TQTimeSpanUnit : NSUInteger {
    TQTimeSpanUnitYears = 0,
    TQTimeSpanUnitMonths = 1,
    TQTimeSpanUnitWeeks = 2,
    TQTimeSpanUnitDays = 3,
    TQTimeSpanUnitHours = 4,
    TQTimeSpanUnitMinutes = 5,
    TQTimeSpanUnitSeconds = 6,
};
inline constexpr NSUInteger TQTimeSpanUnitCount = 7;

class TQTimeSpan : public NSObject {
    VORN_DECLARE_CLASS(TQTimeSpan)
public:
    // All amounts 0. Without a formatter the span counts standard work time.
    explicit TQTimeSpan(TQTimeSpanFormatter* formatter = nullptr);

    static Ref<TQTimeSpan> initWithTimeSpanFormatter(TQTimeSpanFormatter* formatter) {
        return make<TQTimeSpan>(formatter);
    }

    TQTimeSpanFormatter* createdByFormatter() const { return _createdByFormatter; }

    float amount(TQTimeSpanUnit unit) const { return _components[unit]; }
    void setAmount(TQTimeSpanUnit unit, float amount) { _components[unit] = amount; }
    float years() const { return _components[TQTimeSpanUnitYears]; }
    float months() const { return _components[TQTimeSpanUnitMonths]; }
    float weeks() const { return _components[TQTimeSpanUnitWeeks]; }
    float days() const { return _components[TQTimeSpanUnitDays]; }
    float hours() const { return _components[TQTimeSpanUnitHours]; }
    float minutes() const { return _components[TQTimeSpanUnitMinutes]; }
    float seconds() const { return _components[TQTimeSpanUnitSeconds]; }
    void setYears(float amount) { _components[TQTimeSpanUnitYears] = amount; }
    void setMonths(float amount) { _components[TQTimeSpanUnitMonths] = amount; }
    void setWeeks(float amount) { _components[TQTimeSpanUnitWeeks] = amount; }
    void setDays(float amount) { _components[TQTimeSpanUnitDays] = amount; }
    void setHours(float amount) { _components[TQTimeSpanUnitHours] = amount; }
    void setMinutes(float amount) { _components[TQTimeSpanUnitMinutes] = amount; }
    void setSeconds(float amount) { _components[TQTimeSpanUnitSeconds] = amount; }

    // The length in seconds, with the formatter's hours for the larger units.
    float floatValueInSeconds() const;
    // In hours, or in seconds when the formatter counts values in seconds.
    float floatValue() const;
    bool isZero() const;

    // "<TQTimeSpan: 0x... -- 1w 2.5h >": each amount that is not 0, in unit order.
    Ref<NSString> shortDescription();

    // Equal to a span whose seven amounts are the same bit for bit, whatever their formatters.
    bool isEqual(NSObject* other) override;
    // Always 0: equality alone tells spans apart.
    NSUInteger hash() override { return 0; }
    id copy() override;

private:
    Ref<TQTimeSpanFormatter> _createdByFormatter;
    std::array<float, TQTimeSpanUnitCount> _components{};
};
