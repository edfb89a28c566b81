#pragma once
// The calendar store's enumerations, with the platform's numbers: callers store some of them
// (hidden calendars are named by their type) and compare others with plain numbers.
#include "platform/Foundation/NSTypes.h"

enum EKEntityType : NSUInteger {
    EKEntityTypeEvent = 0,
    EKEntityTypeReminder = 1,
};

enum EKAuthorizationStatus : NSInteger {
    EKAuthorizationStatusNotDetermined = 0,
    EKAuthorizationStatusRestricted = 1,
    EKAuthorizationStatusDenied = 2,
    EKAuthorizationStatusAuthorized = 3,
};

enum EKCalendarType : NSInteger {
    EKCalendarTypeLocal = 0,
    EKCalendarTypeCalDAV = 1,
    EKCalendarTypeExchange = 2,
    EKCalendarTypeSubscription = 3,
    EKCalendarTypeBirthday = 4,
};

enum EKEventStatus : NSInteger {
    EKEventStatusNone = 0,
    EKEventStatusConfirmed = 1,
    EKEventStatusTentative = 2,
    EKEventStatusCanceled = 3,
};

enum EKRecurrenceFrequency : NSInteger {
    EKRecurrenceFrequencyDaily = 0,
    EKRecurrenceFrequencyWeekly = 1,
    EKRecurrenceFrequencyMonthly = 2,
    EKRecurrenceFrequencyYearly = 3,
};
