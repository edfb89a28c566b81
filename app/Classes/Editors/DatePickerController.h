#pragma once
// A date-and-time picker for a popover: the view is the picker alone, 322 x 216 points, and the
// navigation bar may carry a "Today" button that moves the wheels to today at the time they
// showed and reports that like a turn of the wheels, so the owner stores it the same way.
#include "platform/UIKit/UIDatePicker.h"
#include "platform/UIKit/UIViewController.h"

class DatePickerController : public UIViewController {
    VORN_DECLARE_CLASS(DatePickerController)
public:
    static constexpr CGSize ContentSize = {322, 216};

    DatePickerController();

    // Loads the view first.
    UIDatePicker* datePicker();
    bool showsTodayButton() const { return _showsTodayButton; }
    void setShowsTodayButton(bool shows);

    void loadView() override;
    void goToToday(NSObject* sender);

private:
    Ref<UIDatePicker> _datePicker;
    bool _showsTodayButton = false;
};
