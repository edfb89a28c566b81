/*
 * Shows a date picker as the whole view of a controller, with an optional bar button that jumps to
 * the current day. The picker is made when the view loads, so outside access goes through an
 * accessor that loads the view first. The button finds its method by the name registered at load
 * time.
 */
#include "app/Classes/Editors/DatePickerController.h"

#include "app/Classes/Editors/EditorStrings.h"
#include "model/NSDate+TQMExtensions.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(DatePickerController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool datePickerOperationsRegistered =
    registerMethod<&DatePickerController::goToToday>(DatePickerController::classObject(), "goToToday:");
VORN_LOAD_TIME_REGISTRATION_END

DatePickerController::DatePickerController() { setContentSizeForViewInPopover(ContentSize); }

UIDatePicker* DatePickerController::datePicker() {
    // Makes loadView run if it has not yet; _datePicker is null until then.
    view();
    return _datePicker.get();
}

void DatePickerController::loadView() {
    const CGRect frame = {CGPointZero, ContentSize};
    Ref<UIView> root = make<UIView>(frame);
    _datePicker = make<UIDatePicker>(frame);
    root->addSubview(_datePicker.get());
    setView(root.get());
}

void DatePickerController::setShowsTodayButton(bool shows) {
    if (shows == _showsTodayButton)
        return;
    _showsTodayButton = shows;
    navigationItem()->setLeftBarButtonItem(
        shows ? UIBarButtonItem::itemWithTitle_style_target_action(EditorLocalizedString(NS("Today")).get(),
                                                                   UIBarButtonItemStyleBordered, this, "goToToday:")
                    .get()
              : nullptr);
}

// Only the day changes: wheels at 14:30:20 on another day end at 14:30:20 today.
void DatePickerController::goToToday(NSObject*) {
    UIDatePicker* picker = datePicker();
    Ref<NSDateComponents> shown = NSCalendar::currentCalendar()->components_fromDate(
        NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond, picker->date());
    Ref<NSDate> today =
        dateWithHours_minutes_seconds(NSDate::date().get(), shown->hour(), shown->minute(), shown->second());
    picker->setDate_animated(today.get(), true);
    // UIKit sends no such event for a date set in code, so a listening owner would miss the
    // change.
    picker->sendActionsForControlEvents(UIControlEventValueChanged);
}
