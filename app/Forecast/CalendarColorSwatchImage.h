#pragma once
// The 20-point image beside a calendar's name: a dot in the calendar's colour, the birthday icon
// for a birthday calendar without a colour, else a clear image.
#include "platform/EventKit/EKCalendar.h"
#include "platform/UIKit/UIImage.h"

Ref<UIImage> CalendarColorSwatchImage(EKCalendar* calendar);
