#pragma once
// The current locale's very short weekday names ("S", "M", ...), Sunday first, for the repeat
// editor's weekday row and the dates tab's readable repetition.
#include "platform/Foundation/NSArray.h"

Ref<NSArray> EditorVeryShortWeekdaySymbols();
