#pragma once
// The due-soon window of actions: due from the start of today up to, not including, the start of
// the day `days` calendar days later (so the end follows the calendar across daylight-saving
// changes), not completed, and in the inbox or in an active project. The start of today is taken
// when the predicate is built.
#include "platform/Foundation/NSPredicate.h"

Ref<NSPredicate> DueSoonTaskPredicate(NSUInteger days);
