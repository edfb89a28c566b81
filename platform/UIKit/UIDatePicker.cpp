/*
 * Turns one stored date, or a count-down duration, into rows of a child picker view, and turned
 * rows back into a date. The mode picks an ordered list of wheels, and a component number is an
 * index into that list wherever the picker asks for counts, titles or widths. Setters change a
 * field and then run showDate, which recomputes the wheels' ranges, reloads them and selects rows.
 * A user's turn goes the other way: the rows are read together, combined with the current date's
 * fields, clamped, shown again and announced.
 */
#include "platform/UIKit/UIDatePicker.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(UIDatePicker, UIControl)

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no later month.
    y -= m <= 2;
    // Division truncates towards zero; taking 399 off first rounds negative years down to their
    // own 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080
    // - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The divisions take out the leap days already passed before dividing by 365. Day 0 gives doe
    // 135080, and (135080 - 92 + 3 - 0) / 365 = 369, which leads back to 1970.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp + (mp < 10 ? 3 : -9);
    *y = yoe + era * 400 + (*m <= 2);
}

int64_t dayNumber(NSDateComponents* fields) { return daysFromCivil(fields->year(), fields->month(), fields->day()); }

// Seconds are left out, so a date rebuilt from these fields falls on a whole minute.
constexpr NSCalendarUnit AllFields = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                     NSCalendarUnitHour | NSCalendarUnitMinute;

}  // namespace

UIDatePicker::UIDatePicker(CGRect frame) : UIControl(frame) {
    _date = NSDate::date();
    _locale = NSLocale::currentLocale();
    _calendar = NSCalendar::currentCalendar();
    _timeZone = _calendar->timeZone();
    _picker = make<UIPickerView>(bounds());
    _picker->dataSource = this;
    _picker->delegate = this;
    _picker->setShowsSelectionIndicator(true);
    addSubview(_picker.get());
    // Last, because it reads the date, calendar and zone and drives the picker made above.
    showDate(false);
}

// The order here is the order of the components on screen; the other methods index this list
// rather than assume a position.
std::vector<UIDatePicker::Wheel> UIDatePicker::wheels() const {
    switch (_mode) {
    case UIDatePickerModeTime:
    case UIDatePickerModeCountDownTimer: return {Wheel::Hour, Wheel::Minute};
    case UIDatePickerModeDate: return {Wheel::Month, Wheel::DayOfMonth, Wheel::Year};
    case UIDatePickerModeDateAndTime: break;
    }
    return {Wheel::Day, Wheel::Hour, Wheel::Minute};
}

// Works on a copy, so the picker's zone is not written into the calendar a caller handed in.
Ref<NSCalendar> UIDatePicker::zonedCalendar() const {
    Ref<NSCalendar> calendar = cast<NSCalendar>(_calendar->copy());
    calendar->setTimeZone(_timeZone.get());
    return calendar;
}

Ref<NSDateComponents> UIDatePicker::fields(NSDate* date) const {
    return zonedCalendar()->components_fromDate(AllFields, date);
}

Ref<NSDateFormatter> UIDatePicker::formatter(NSString* pattern) const {
    auto formatter = make<NSDateFormatter>();
    formatter->setLocale(_locale.get());
    formatter->setCalendar(zonedCalendar().get());
    formatter->setDateFormat(pattern);
    return formatter;
}

void UIDatePicker::setDatePickerMode(UIDatePickerMode mode) {
    _mode = mode;
    showDate(false);
}

// The maximum is applied after the minimum, so it wins if the two cross. A date already within the
// bounds comes back as the same object.
Ref<NSDate> UIDatePicker::clampedDate(NSDate* date) const {
    NSTimeInterval t = date->timeIntervalSinceReferenceDate();
    if (_minimumDate)
        t = std::max(t, _minimumDate->timeIntervalSinceReferenceDate());
    if (_maximumDate)
        t = std::min(t, _maximumDate->timeIntervalSinceReferenceDate());
    return t == date->timeIntervalSinceReferenceDate() ? Ref<NSDate>(date) : NSDate::dateWithTimeIntervalSinceReferenceDate(t);
}

void UIDatePicker::setDate_animated(NSDate* date, bool animated) {
    if (!date)
        return;
    _date = clampedDate(date);
    showDate(animated);
}

void UIDatePicker::setMinimumDate(NSDate* date) {
    _minimumDate = date;
    _date = clampedDate(_date.get());
    showDate(false);
}

void UIDatePicker::setMaximumDate(NSDate* date) {
    _maximumDate = date;
    _date = clampedDate(_date.get());
    showDate(false);
}

void UIDatePicker::setMinuteInterval(NSInteger interval) {
    // Read from preferences by callers: a value that does not divide the hour is no interval.
    _minuteInterval = interval >= 1 && interval <= 30 && 60 % interval == 0 ? interval : 1;
    showDate(false);
}

// The longest duration is 86340 seconds, 23:59, the last position the two wheels can show. The
// finite check comes first because clamping lets a NaN through.
void UIDatePicker::setCountDownDuration(NSTimeInterval duration) {
    _countDownDuration = std::isfinite(duration) ? std::clamp<NSTimeInterval>(duration, 0, 24 * 3600 - 60) : 0;
    showDate(false);
}

void UIDatePicker::setLocale(NSLocale* locale) {
    _locale = locale ? Ref<NSLocale>(locale) : NSLocale::currentLocale();
    showDate(false);
}

// The picker's zone is kept apart from the calendar's and stays as it was.
void UIDatePicker::setCalendar(NSCalendar* calendar) {
    _calendar = calendar ? Ref<NSCalendar>(calendar) : NSCalendar::currentCalendar();
    showDate(false);
}

void UIDatePicker::setTimeZone(NSTimeZone* zone) {
    _timeZone = zone ? Ref<NSTimeZone>(zone) : _calendar->timeZone();
    showDate(false);
}

// The ranges must be set before the reload, since the row counts are answered from them, and the
// rows are selected last, against the new ranges. If the date yields no fields the wheels stay as
// they were.
void UIDatePicker::showDate(bool animated) {
    Ref<NSDateComponents> now = fields(_date.get());
    if (!now)
        return;
    Ref<NSDateComponents> low = _minimumDate ? fields(_minimumDate.get()) : nullptr;
    Ref<NSDateComponents> high = _maximumDate ? fields(_maximumDate.get()) : nullptr;
    const int64_t today = dayNumber(now.get());
    _firstDay = low ? dayNumber(low.get()) : today - DaysEitherSide;
    // Both ends count, hence the added 1: without bounds that is 3650 + 3650 + 1 = 7301 rows with
    // today in the middle.
    _dayRows = NSInteger((high ? dayNumber(high.get()) : today + DaysEitherSide) - _firstDay + 1);
    _firstYear = low ? low->year() : now->year() - YearsEitherSide;
    _yearRows = (high ? high->year() : now->year() + YearsEitherSide) - _firstYear + 1;
    _picker->reloadAllComponents();
    const std::vector<Wheel> shown = wheels();
    for (size_t i = 0; i < shown.size(); ++i)
        _picker->selectRow_inComponent_animated(rowFor(shown[i], now.get()), NSInteger(i), animated);
}

NSInteger UIDatePicker::rowFor(Wheel wheel, NSDateComponents* f) const {
    if (_mode == UIDatePickerModeCountDownTimer) {
        // 5400 seconds is 90 minutes: hour row 1 and, at an interval of 15, minute row 30 / 15 =
        // 2.
        const auto minutes = NSInteger(_countDownDuration / 60);
        return wheel == Wheel::Hour ? minutes / 60 : (minutes % 60) / _minuteInterval;
    }
    switch (wheel) {
    case Wheel::Day: return NSInteger(dayNumber(f) - _firstDay);
    case Wheel::Month: return f->month() - 1;
    case Wheel::DayOfMonth: return f->day() - 1;
    case Wheel::Year: return f->year() - _firstYear;
    case Wheel::Hour: return f->hour();
    // Rounds down to a row: minute 47 at an interval of 15 is row 3, shown as 45. The stored date
    // keeps its 47.
    case Wheel::Minute: return f->minute() / _minuteInterval;
    }
    return 0;
}

NSInteger UIDatePicker::numberOfComponentsInPickerView(UIPickerView*) {
    return NSInteger(wheels().size());
}

NSInteger UIDatePicker::pickerView_numberOfRowsInComponent(UIPickerView*, NSInteger component) {
    switch (wheels()[size_t(component)]) {
    // Crossed bounds would make the count negative: a maximum three days before the minimum gives
    // -3 + 1 = -2, shown as no rows.
    case Wheel::Day: return std::max<NSInteger>(0, _dayRows);
    case Wheel::Month: return 12;
    // The same 31 rows for each month; a day the chosen month lacks is dealt with once the wheels
    // are read.
    case Wheel::DayOfMonth: return 31;
    case Wheel::Year: return std::max<NSInteger>(0, _yearRows);
    case Wheel::Hour: return 24;
    case Wheel::Minute: return 60 / _minuteInterval;
    }
    return 0;
}

Ref<NSString> UIDatePicker::pickerView_titleForRow_forComponent(UIPickerView*, NSInteger row, NSInteger component) {
    switch (wheels()[size_t(component)]) {
    case Wheel::Day: {
        int64_t y, m, d;
        civilFromDays(_firstDay + row, &y, &m, &d);
        // Noon rather than midnight, because a daylight-saving change can skip midnight in some
        // zones.
        auto noon = make<NSDateComponents>();
        noon->setYear(NSInteger(y));
        noon->setMonth(NSInteger(m));
        noon->setDay(NSInteger(d));
        noon->setHour(12);
        Ref<NSDate> day = zonedCalendar()->dateFromComponents(noon.get());
        return day ? formatter(NS("EEE MMM d"))->stringFromDate(day.get()) : nullptr;
    }
    case Wheel::Month: {
        Ref<NSArray> names = formatter(NS("MMMM"))->monthSymbols();
        return cast<NSString>(names->objectAtIndex(NSUInteger(row)));
    }
    case Wheel::DayOfMonth: return NSString::stringWithFormat(NS("%d"), row + 1);
    case Wheel::Year: return NSString::stringWithFormat(NS("%d"), _firstYear + row);
    case Wheel::Hour: return NSString::stringWithFormat(NS("%02d"), row);
    case Wheel::Minute: return NSString::stringWithFormat(NS("%02d"), row * _minuteInterval);
    }
    return nullptr;
}

// The row and component passed in are ignored: the date depends on the wheels together, so each
// one shown is read afresh.
void UIDatePicker::pickerView_didSelectRow_inComponent(UIPickerView*, NSInteger, NSInteger) {
    const std::vector<Wheel> shown = wheels();
    // Indexed by Wheel value, not by component; wheels the mode does not show stay at 0 and are
    // not used below.
    NSInteger rows[6] = {};
    for (size_t i = 0; i < shown.size(); ++i)
        rows[size_t(shown[i])] = _picker->selectedRowInComponent(NSInteger(i));
    if (_mode == UIDatePickerModeCountDownTimer) {
        // Hour row 1 and minute row 2 at an interval of 15 give 3600 + 1800 = 5400 seconds.
        _countDownDuration = NSTimeInterval(rows[size_t(Wheel::Hour)] * 3600 + rows[size_t(Wheel::Minute)] * _minuteInterval * 60);
        sendActionsForControlEvents(UIControlEventValueChanged);
        return;
    }
    // Starting from the current date keeps what the mode does not show: the day in time mode, the
    // hour and minute in date mode.
    Ref<NSDateComponents> wanted = fields(_date.get());
    if (!wanted)
        return;
    if (_mode == UIDatePickerModeDateAndTime) {
        int64_t y, m, d;
        civilFromDays(_firstDay + rows[size_t(Wheel::Day)], &y, &m, &d);
        wanted->setYear(NSInteger(y));
        wanted->setMonth(NSInteger(m));
        wanted->setDay(NSInteger(d));
    } else if (_mode == UIDatePickerModeDate) {
        wanted->setYear(_firstYear + rows[size_t(Wheel::Year)]);
        wanted->setMonth(rows[size_t(Wheel::Month)] + 1);
        // A day the month lacks becomes its last day.
        auto first = make<NSDateComponents>();
        // The month's length is asked of its first day, since the old day still in wanted could
        // spill over into the next month.
        first->setYear(wanted->year());
        first->setMonth(wanted->month());
        first->setDay(1);
        Ref<NSDate> firstOfMonth = zonedCalendar()->dateFromComponents(first.get());
        const NSRange days = zonedCalendar()->rangeOfUnit_inUnit_forDate(NSCalendarUnitDay, NSCalendarUnitMonth,
                                                                       firstOfMonth.get());
        // Row 30 asks for day 31; in a 28-day February the smaller value, 28, is taken.
        wanted->setDay(std::min<NSInteger>(rows[size_t(Wheel::DayOfMonth)] + 1, NSInteger(days.length)));
    }
    if (_mode != UIDatePickerModeDate) {
        wanted->setHour(rows[size_t(Wheel::Hour)]);
        wanted->setMinute(rows[size_t(Wheel::Minute)] * _minuteInterval);
    }
    wanted->setSecond(0);
    Ref<NSDate> date = zonedCalendar()->dateFromComponents(wanted.get());
    // Fields that make no date leave the old one in place and send nothing.
    if (!date)
        return;
    _date = clampedDate(date.get());
    // The wheels show what was made: a date held at a bound, a day the month lacks.
    showDate(true);
    // Sent after the date and wheels are settled, so a handler reads the new, clamped date. It is
    // sent even if clamping brought back the old one.
    sendActionsForControlEvents(UIControlEventValueChanged);
}

CGFloat UIDatePicker::pickerView_widthForComponent(UIPickerView*, NSInteger component) {
    switch (wheels()[size_t(component)]) {
    case Wheel::Day: return 200;
    case Wheel::Month: return 150;
    case Wheel::Year: return 100;
    default: return 0;
    }
}

// The height is fixed; a width of zero or less falls back to the current width.
CGSize UIDatePicker::sizeThatFits(CGSize size) {
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, UIPickerView::Height);
}

void UIDatePicker::layoutSubviews() {
    _picker->setFrame(bounds());
}
