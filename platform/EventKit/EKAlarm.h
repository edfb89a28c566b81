#pragma once
// When a reminder alerts: at a moment, at an offset from its due date, or on arriving at or
// leaving a place.
#include "platform/EventKit/EKStructuredLocation.h"
#include "platform/Foundation/NSDate.h"

enum EKAlarmProximity : NSInteger {
    EKAlarmProximityNone = 0,
    EKAlarmProximityEnter = 1,
    EKAlarmProximityLeave = 2,
};

class EKAlarm : public NSObject {
    VORN_DECLARE_CLASS(EKAlarm)
public:
    EKAlarm() = default;
    // An unknown proximity reads as none.
    [[nodiscard]] static Ref<EKAlarm> alarmWithStoreDictionary(NSDictionary* dictionary);

    // Null for an alarm relative to the due date.
    NSDate* absoluteDate() const { return _absoluteDate.get(); }
    // Seconds from the due date; negative before it.
    NSTimeInterval relativeOffset() const { return _relativeOffset; }
    EKStructuredLocation* structuredLocation() const { return _structuredLocation.get(); }
    EKAlarmProximity proximity() const { return _proximity; }

private:
    Ref<NSDate> _absoluteDate;
    NSTimeInterval _relativeOffset = 0;
    Ref<EKStructuredLocation> _structuredLocation;
    EKAlarmProximity _proximity = EKAlarmProximityNone;
};
