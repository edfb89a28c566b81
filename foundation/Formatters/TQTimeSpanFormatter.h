#pragma once
// Writes durations as short texts such as "1w 1d 2h" and reads such texts back. How many hours
// a day, week, month and year count is a setting: standard work time (8, 40, 160 and 1,920
// hours) or standard calendar time (24, 168, 720 and 8,760). Plain numbers are hours unless the
// formatter counts values in seconds. The last unit shown can be rounded to an interval, and the
// text then starts with "> " or "< ".
#include <cstdint>

#include "foundation/Formatters/TQTimeSpan.h"
#include "platform/Foundation/NSFormatter.h"
#include "platform/Foundation/NSNumberFormatter.h"

class NSNumber;
class NSScanner;

class TQTimeSpanFormatter : public NSFormatter {
    VORN_DECLARE_CLASS(TQTimeSpanFormatter)
public:
    // Work time; weeks, days and hours shown; values read as numbers of hours.
    TQTimeSpanFormatter();

    static Ref<NSString> localizedPluralStringForUnits(TQTimeSpanUnit unit);
    static Ref<NSString> localizedSingularStringForUnits(TQTimeSpanUnit unit);
    static Ref<NSString> localizedAbbreviationStringForUnits(TQTimeSpanUnit unit);

    NSNumberFormatter* numberFormatter() const { return _numberFormatter; }

    // Unit words ("2 hours") instead of abbreviations ("2h").
    bool shouldUseVerboseFormat() const { return _shouldUseVerboseFormat; }
    void setUseVerboseFormat(bool verbose) { _shouldUseVerboseFormat = verbose; }
    // Reading answers a number (hours, or seconds) instead of a span.
    bool shouldReturnNumber() const { return _returnNumber; }
    void setShouldReturnNumber(bool returnNumber) { _returnNumber = returnNumber; }
    bool floatValuesInSeconds() const { return _floatValuesInSeconds; }
    void setFloatValuesInSeconds(bool inSeconds) { _floatValuesInSeconds = inSeconds; }
    // 0 turns rounding off.
    float roundingInterval() const { return _roundingInterval; }
    void setRoundingInterval(float interval) { _roundingInterval = interval; }
    // Only the archive abbreviations are written and read ("1w 2d").
    bool usesArchiveUnitStrings() const { return _usesArchiveUnitStrings; }
    void setUsesArchiveUnitStrings(bool uses) { _usesArchiveUnitStrings = uses; }
    // A span is written with its own amounts, whichever units are shown.
    bool displayUnmodifiedTimeSpan() const { return _displayUnmodifiedTimeSpan; }
    void setDisplayUnmodifiedTimeSpan(bool display) { _displayUnmodifiedTimeSpan = display; }

    float hoursPerDay() const { return _hoursPerDay; }
    float hoursPerWeek() const { return _hoursPerWeek; }
    float hoursPerMonth() const { return _hoursPerMonth; }
    float hoursPerYear() const { return _hoursPerYear; }
    void setHoursPerDay(float hours) { _hoursPerDay = hours; }
    void setHoursPerWeek(float hours) { _hoursPerWeek = hours; }
    void setHoursPerMonth(float hours) { _hoursPerMonth = hours; }
    void setHoursPerYear(float hours) { _hoursPerYear = hours; }
    void setStandardWorkTime();
    void setStandardCalendarTime();
    bool isStandardWorkTime() const;
    bool isStandardCalendarTime() const;

    bool displaysUnit(TQTimeSpanUnit unit) const { return (_displayUnits >> unit) & 1; }
    void setDisplaysUnit(TQTimeSpanUnit unit, bool display);
    bool displayYears() const { return displaysUnit(TQTimeSpanUnitYears); }
    bool displayMonths() const { return displaysUnit(TQTimeSpanUnitMonths); }
    bool displayWeeks() const { return displaysUnit(TQTimeSpanUnitWeeks); }
    bool displayDays() const { return displaysUnit(TQTimeSpanUnitDays); }
    bool displayHours() const { return displaysUnit(TQTimeSpanUnitHours); }
    bool displayMinutes() const { return displaysUnit(TQTimeSpanUnitMinutes); }
    bool displaySeconds() const { return displaysUnit(TQTimeSpanUnitSeconds); }
    void setDisplayYears(bool display) { setDisplaysUnit(TQTimeSpanUnitYears, display); }
    void setDisplayMonths(bool display) { setDisplaysUnit(TQTimeSpanUnitMonths, display); }
    void setDisplayWeeks(bool display) { setDisplaysUnit(TQTimeSpanUnitWeeks, display); }
    void setDisplayDays(bool display) { setDisplaysUnit(TQTimeSpanUnitDays, display); }
    void setDisplayHours(bool display) { setDisplaysUnit(TQTimeSpanUnitHours, display); }
    void setDisplayMinutes(bool display) { setDisplaysUnit(TQTimeSpanUnitMinutes, display); }
    void setDisplaySeconds(bool display) { setDisplaysUnit(TQTimeSpanUnitSeconds, display); }

    // A number (hours, or seconds), a span, or an array standing for its first element; ""
    // for anything else. Rounds the last unit shown.
    Ref<NSString> stringForObjectValue(NSObject* object) override;
    // The same without rounding; "" for null, NSNull and a zero span.
    Ref<NSString> editingStringForObjectValue(NSObject* object) override;
    // Reads parts of a number and an optional unit ("1w 2d", "-1.5", "1/2h"). Fails, with
    // "Invalid time span format", only when the first part has no number.
    bool getObjectValue_forString_errorDescription(id* object, NSString* string,
                                                   Ref<NSString>* errorDescription) override;

    // The settings as a sequential archive: the number formatter's, then the verbose flag, the
    // four hour settings and the rounding interval, then the number and seconds flags, the
    // shown units (years in bit 0) and the archive-words flag.
    void encodeWithCoder(NSCoder* coder) override;
    [[nodiscard]] bool initWithCoder(NSCoder* coder) override;
    id copy() override;

    Ref<NSString> _stringForObjectValue_withRounding(NSObject* object, bool rounding);
    float _useRoundingOnValue(float value) const;
    Ref<NSString> _displayStringForUnmodifiedTimeSpan(TQTimeSpan* span);

private:
    // The longest number at the scanner's location, or null.
    Ref<NSNumber> _scanNumberFromScanner(NSScanner* scanner);
    Ref<NSString> numberText(float value);

    Ref<NSNumberFormatter> _numberFormatter;
    bool _shouldUseVerboseFormat = false;
    float _hoursPerDay = 8;
    float _hoursPerWeek = 40;
    float _hoursPerMonth = 160;
    float _hoursPerYear = 1920;
    float _roundingInterval = 0;
    bool _returnNumber = true;
    bool _displayUnmodifiedTimeSpan = false;
    bool _floatValuesInSeconds = false;
    bool _usesArchiveUnitStrings = false;
    // Bit n shows unit n (years in bit 0).
    uint8_t _displayUnits = (1u << TQTimeSpanUnitWeeks) | (1u << TQTimeSpanUnitDays) | (1u << TQTimeSpanUnitHours);
};
