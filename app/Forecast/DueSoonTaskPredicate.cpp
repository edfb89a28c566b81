/*
 * Builds the window's condition from two date bounds, a completion test and an either-or on where
 * the task lives, all joined by "and".
 */
#include "app/Forecast/DueSoonTaskPredicate.h"

#include "model/NSDate+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVPredicateBuilding.h"

Ref<NSPredicate> DueSoonTaskPredicate(NSUInteger days) {
    Ref<NSDate> startOfToday = beginningOfDay(NSDate::date());
    // Calendar days, not multiples of 24 hours: with 14 days on March 10 the end is midnight at
    // the start of March 24.
    Ref<NSDate> end = dateByAdding_toComponentWithKey(startOfToday, NSInteger(days), NS("day"));
    Ref<NSPredicate> beforeEnd = VYVKeyPathCompareToValue(TQMEffectiveDateDueKey, NSLessThanPredicateOperatorType, end);
    Ref<NSPredicate> fromToday =
        VYVKeyPathCompareToValue(TQMEffectiveDateDueKey, NSGreaterThanOrEqualToPredicateOperatorType, startOfToday);
    // A null completion date means the task is still open.
    Ref<NSPredicate> notCompleted = VYVKeyPathEqualToValue(TQMDateCompletedKey, nullptr);
    Ref<NSPredicate> inInbox = VYVKeyPathIsTrue(TQMInInboxKey);
    Ref<NSPredicate> inActiveProject = VYVKeyPathIsTrue(TQMEffectiveContainingProjectInfoActiveKey);
    Ref<NSPredicate> remaining = VYVOrPredicates(inInbox, inActiveProject);
    return VYVAndPredicates(beforeEnd, fromToday, notCompleted, remaining);
}
