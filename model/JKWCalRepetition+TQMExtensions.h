#pragma once
// What of a recurrence rule the task model can step: no month days, months, end or count, and
// no weekday with a week number.
#include "calendar/JKWCalRepetition.h"

bool isRuleSupportedByVornix(JKWCalRepetition* self);
