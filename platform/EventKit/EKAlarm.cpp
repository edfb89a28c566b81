/*
 * Builds an alarm from its dictionary in the store. A value that is absent or unusable leaves its
 * member at the default, so the caller gets an alarm whatever the dictionary holds.
 */
#include "platform/EventKit/EKAlarm.h"

#include <cmath>

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreValues.h"

using namespace vorn_eventkit;

VORN_DEFINE_CLASS(EKAlarm, NSObject)

Ref<EKAlarm> EKAlarm::alarmWithStoreDictionary(NSDictionary* dictionary) {
    auto alarm = make<EKAlarm>();
    alarm->_absoluteDate = storeValue<NSDate>(dictionary, AlarmAbsoluteDateKey);
    // An infinite or NaN offset is dropped and leaves 0, the due date itself.
    if (NSNumber* offset = storeValue<NSNumber>(dictionary, AlarmRelativeOffsetKey); offset && std::isfinite(offset->doubleValue()))
        alarm->_relativeOffset = offset->doubleValue();
    if (NSDictionary* location = storeValue<NSDictionary>(dictionary, AlarmStructuredLocationKey))
        alarm->_structuredLocation = EKStructuredLocation::locationWithStoreDictionary(location);
    long long proximity = storeInteger(dictionary, AlarmProximityKey, EKAlarmProximityNone);
    // Tested before the cast, so the enum holds only declared values.
    if (proximity == EKAlarmProximityEnter || proximity == EKAlarmProximityLeave)
        alarm->_proximity = static_cast<EKAlarmProximity>(proximity);
    return alarm;
}
