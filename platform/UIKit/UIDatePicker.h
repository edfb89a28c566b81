#pragma once
// A control that picks a date, a time, both, or a count-down duration on the wheels of a
// picker, in its calendar, time zone and locale. The wheels show the date with its minute
// rounded down to the minute interval; a user's turn makes a new date from the wheels in the
// picker's time zone (a wall time a daylight-saving change skips moves on as the calendar
// resolves it), held within the minimum and maximum dates, and sends value changed. Setting
// the date in code sends nothing.
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIPickerView.h"

class NSDateFormatter;

// The platform's numbers.
enum UIDatePickerMode : NSInteger {
    UIDatePickerModeTime = 0,
    UIDatePickerModeDate = 1,
    UIDatePickerModeDateAndTime = 2,
    UIDatePickerModeCountDownTimer = 3,
};

class UIDatePicker : public UIControl, public UIPickerViewDataSource, public UIPickerViewDelegate {
    VORN_DECLARE_CLASS(UIDatePicker)
public:
    // Without bounds the day wheel reaches this many days either side of the date.
    static constexpr NSInteger DaysEitherSide = 3650;
    // Without bounds the year wheel reaches this many years either side.
    static constexpr NSInteger YearsEitherSide = 100;

    UIDatePicker() : UIDatePicker(CGRectZero) {}
    explicit UIDatePicker(CGRect frame);

    UIDatePickerMode datePickerMode() const { return _mode; }
    void setDatePickerMode(UIDatePickerMode mode);
    NSDate* date() const { return _date.get(); }
    void setDate(NSDate* date) { setDate_animated(date, false); }
    // Held within the bounds.
    void setDate_animated(NSDate* date, bool animated);
    NSDate* minimumDate() const { return _minimumDate.get(); }
    void setMinimumDate(NSDate* date);
    NSDate* maximumDate() const { return _maximumDate.get(); }
    void setMaximumDate(NSDate* date);
    // 1 to 30 and dividing 60; anything else counts as 1.
    NSInteger minuteInterval() const { return _minuteInterval; }
    void setMinuteInterval(NSInteger interval);
    NSTimeInterval countDownDuration() const { return _countDownDuration; }
    void setCountDownDuration(NSTimeInterval duration);
    NSLocale* locale() const { return _locale.get(); }
    void setLocale(NSLocale* locale);
    NSCalendar* calendar() const { return _calendar.get(); }
    void setCalendar(NSCalendar* calendar);
    NSTimeZone* timeZone() const { return _timeZone.get(); }
    void setTimeZone(NSTimeZone* zone);

    UIPickerView* pickerView() const { return _picker.get(); }

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;

    NSInteger numberOfComponentsInPickerView(UIPickerView* picker) override;
    NSInteger pickerView_numberOfRowsInComponent(UIPickerView* picker, NSInteger component) override;
    Ref<NSString> pickerView_titleForRow_forComponent(UIPickerView* picker, NSInteger row, NSInteger component) override;
    void pickerView_didSelectRow_inComponent(UIPickerView* picker, NSInteger row, NSInteger component) override;
    CGFloat pickerView_widthForComponent(UIPickerView* picker, NSInteger component) override;

private:
    enum class Wheel { Day, Month, DayOfMonth, Year, Hour, Minute };
    std::vector<Wheel> wheels() const;
    // The date's fields in the picker's calendar and zone.
    Ref<NSDateComponents> fields(NSDate* date) const;
    Ref<NSDate> clampedDate(NSDate* date) const;
    // Rebuilds the wheels' ranges around the date and turns them to it.
    void showDate(bool animated);
    NSInteger rowFor(Wheel wheel, NSDateComponents* fields) const;
    Ref<NSCalendar> zonedCalendar() const;
    Ref<NSDateFormatter> formatter(NSString* pattern) const;

    UIDatePickerMode _mode = UIDatePickerModeDateAndTime;
    Ref<NSDate> _date;
    Ref<NSDate> _minimumDate;
    Ref<NSDate> _maximumDate;
    NSInteger _minuteInterval = 1;
    NSTimeInterval _countDownDuration = 0;
    Ref<NSLocale> _locale;
    Ref<NSCalendar> _calendar;
    Ref<NSTimeZone> _timeZone;
    Ref<UIPickerView> _picker;
    // The day number (days since 1970-01-01 in the proleptic Gregorian calendar) of the first
    // row of the day wheel and of the year wheel's first year.
    int64_t _firstDay = 0;
    NSInteger _dayRows = 0;
    NSInteger _firstYear = 0;
    NSInteger _yearRows = 0;
};
