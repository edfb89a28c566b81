#pragma once
// The settings screen's class side that other screens read: the due-soon choices it offers and
// the due-soon interval of the open database in whole days.
#include "platform/Foundation/NSArray.h"

class VornSettingsController {
public:
    // The due-soon choices in seconds: one to five days and a week.
    static NSArray* dueSoonSecondSettingsOptions();
    // The database's "DueSoonInterval" in whole days (rounded down); 0 with no database open.
    static NSInteger dueSoonDaysPreferenceInterval();
};
