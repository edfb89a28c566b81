#pragma once
// The predicates the store makes for its searches. They keep what the search needs; evaluated
// against an item they tell whether it belongs to the search's calendars (and, for events,
// overlaps its range), so filtering answered items again keeps them.
#include <vector>

#include "platform/EventKit/EKCalendar.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSPredicate.h"

class EKCalendarItemPredicate : public NSPredicate {
    VORN_DECLARE_CLASS(EKCalendarItemPredicate)
public:
    // Null calendars: every calendar of the entity type.
    explicit EKCalendarItemPredicate(NSArray* calendars);
    bool includesCalendar(EKCalendar* calendar) const;
    NSArray* calendars() const { return _calendars.get(); }

private:
    Ref<NSArray> _calendars;
    std::vector<Ref<NSString>> _identifiers;
};

class EKEventSearchPredicate : public EKCalendarItemPredicate {
    VORN_DECLARE_CLASS(EKEventSearchPredicate)
public:
    EKEventSearchPredicate(NSDate* startDate, NSDate* endDate, NSArray* calendars)
        : EKCalendarItemPredicate(calendars), _startDate(startDate), _endDate(endDate) {}
    NSDate* startDate() const { return _startDate.get(); }
    NSDate* endDate() const { return _endDate.get(); }
    PredicateTruth truthWithObject(NSObject* object) override;
    Ref<NSString> description() override;

private:
    Ref<NSDate> _startDate;
    Ref<NSDate> _endDate;
};

class EKReminderSearchPredicate : public EKCalendarItemPredicate {
    VORN_DECLARE_CLASS(EKReminderSearchPredicate)
public:
    explicit EKReminderSearchPredicate(NSArray* calendars) : EKCalendarItemPredicate(calendars) {}
    PredicateTruth truthWithObject(NSObject* object) override;
    Ref<NSString> description() override;
};
