/*
 * Holds a notification's values, works out the moment it fires for a device's time zone, and turns
 * it into a property-list dictionary and back. The scheduler sorts and fires by
 * fireTimeInTimeZone, and stores what propertyList writes, which notificationWithPropertyList must
 * accept again. A field added here therefore has to go into the keys, both conversions, isEqual
 * and copy together, or it is lost in the journal or in the copies the scheduler keeps.
 */
#include "platform/UIKit/UILocalNotification.h"

#include <cmath>

#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

VORN_DEFINE_CLASS(UILocalNotification, NSObject)

namespace {

// Copied so that a mutable string the caller goes on editing does not change the notification;
// null stays null and clears the field.
Ref<NSString> copied(NSString* string) { return string ? cast<NSString>(string->copy()) : nullptr; }

// Two nulls are the same, by the pointer test; a null and an object are not.
bool same(NSObject* a, NSObject* b) { return a == b || (a && b && a->isEqual(b)); }

// The zone must not be null; fireTimeInTimeZone returns before it gets here when either zone is
// missing. Both readings use the Gregorian calendar so that the components mean the same on each
// side.
Ref<NSCalendar> gregorianIn(NSTimeZone* zone) {
    Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    calendar->setTimeZone(zone);
    return calendar;
}

// The property-list keys.
NSString* const FireDateKey = NS("fireDate");
NSString* const TimeZoneKey = NS("timeZone");
NSString* const AlertBodyKey = NS("alertBody");
NSString* const AlertActionKey = NS("alertAction");
NSString* const SoundNameKey = NS("soundName");
NSString* const BadgeKey = NS("applicationIconBadgeNumber");
NSString* const UserInfoKey = NS("userInfo");

}  // namespace

void UILocalNotification::setAlertBody(NSString* body) { _alertBody = copied(body); }
void UILocalNotification::setAlertAction(NSString* action) { _alertAction = copied(action); }
void UILocalNotification::setSoundName(NSString* name) { _soundName = copied(name); }
void UILocalNotification::setUserInfo(NSDictionary* info) {
    // The dictionary is new but the values in it are shared with the caller's.
    _userInfo = info ? NSDictionary::dictionaryWithDictionary(info) : nullptr;
}

// For example, a fire date that reads 09:00 in a New York zone fires at 09:00 in Los Angeles when
// the device is there, which is three hours later as an absolute moment.
std::optional<NSTimeInterval> UILocalNotification::fireTimeInTimeZone(NSTimeZone* deviceZone) const {
    if (!_fireDate)
        return std::nullopt;
    const NSTimeInterval absolute = _fireDate->timeIntervalSinceReferenceDate();
    if (!_timeZone || !deviceZone)
        return absolute;
    // The wall-clock reading, to the second, read again on the device's clock; the calendar
    // places a reading that occurs twice at its second occurrence, and one that a change skips
    // by the offset before the change.
    const NSTimeInterval whole = std::floor(absolute);
    // The era goes with the year, since a year number alone does not tell which side of year 1 it
    // lies on.
    const NSCalendarUnit units = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                 NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond;
    Ref<NSDateComponents> reading =
        gregorianIn(_timeZone.get())
            ->components_fromDate(units, NSDate::dateWithTimeIntervalSinceReferenceDate(whole).get());
    Ref<NSDate> onDevice = gregorianIn(deviceZone)->dateFromComponents(reading.get());
    if (!onDevice)
        return absolute;
    // The components stop at seconds, so the fraction is added back: 100.25 is read as 100 and
    // regains 0.25. Because of floor the fraction is never negative, also before the reference
    // date: -0.5 is read as -1 and regains 0.5.
    return onDevice->timeIntervalSinceReferenceDate() + (absolute - whole);
}

Ref<NSDictionary> UILocalNotification::propertyList() const {
    auto plist = NSMutableDictionary::dictionary();
    // A dictionary cannot hold null, so an unset field has no key at all.
    auto put = [&](NSString* key, NSObject* value) {
        if (value)
            plist->setObject_forKey(value, key);
    };
    put(FireDateKey, _fireDate.get());
    // A property list has no time zone type, so the zone is stored by its name and looked up again
    // on reading.
    put(TimeZoneKey, _timeZone ? _timeZone->name() : nullptr);
    put(AlertBodyKey, _alertBody.get());
    put(AlertActionKey, _alertAction.get());
    put(SoundNameKey, _soundName.get());
    // Zero is the field's default and is what a missing key reads back as.
    if (_applicationIconBadgeNumber != 0)
        put(BadgeKey, NSNumber::numberWithInteger(_applicationIconBadgeNumber).get());
    put(UserInfoKey, _userInfo.get());
    return plist;
}

Ref<UILocalNotification> UILocalNotification::notificationWithPropertyList(NSObject* plist) {
    auto* form = cast<NSDictionary>(plist);
    if (!form)
        return nullptr;
    auto notification = make<UILocalNotification>();
    bool valid = true;
    // A value that is there must be of its kind; a missing one is left unset.
    auto take = [&]<class T>(NSString* key, T*) -> T* {
        // A value of the wrong kind marks the whole form invalid but returns null like a missing
        // one, so the reading below can run on to its end and the flag is looked at once.
        NSObject* value = form->objectForKey(key);
        if (value && !cast<T>(value))
            valid = false;
        return cast<T>(value);
    };
    // The null pointer is there only for its type, from which the templated lambda deduces T.
    notification->_fireDate = take(FireDateKey, static_cast<NSDate*>(nullptr));
    if (NSString* zone = take(TimeZoneKey, static_cast<NSString*>(nullptr))) {
        notification->_timeZone = NSTimeZone::timeZoneWithName(zone);
        // An unknown zone name rejects the form. Left unset, the zone would turn a wall-clock time
        // into an absolute moment.
        valid = valid && notification->_timeZone;
    }
    notification->setAlertBody(take(AlertBodyKey, static_cast<NSString*>(nullptr)));
    notification->setAlertAction(take(AlertActionKey, static_cast<NSString*>(nullptr)));
    notification->setSoundName(take(SoundNameKey, static_cast<NSString*>(nullptr)));
    if (NSNumber* badge = take(BadgeKey, static_cast<NSNumber*>(nullptr)))
        notification->_applicationIconBadgeNumber = badge->integerValue();
    notification->setUserInfo(take(UserInfoKey, static_cast<NSDictionary*>(nullptr)));
    return valid ? notification : nullptr;
}

bool UILocalNotification::isEqual(NSObject* other) {
    // An object of another class casts to null, and the comparison below then gives false.
    auto* notification = cast<UILocalNotification>(other);
    if (notification == this)
        return true;
    return notification && same(_fireDate.get(), notification->_fireDate.get()) &&
           same(_timeZone.get(), notification->_timeZone.get()) &&
           same(_alertBody.get(), notification->_alertBody.get()) &&
           same(_alertAction.get(), notification->_alertAction.get()) &&
           same(_soundName.get(), notification->_soundName.get()) &&
           _applicationIconBadgeNumber == notification->_applicationIconBadgeNumber &&
           same(_userInfo.get(), notification->_userInfo.get());
}

// Equal notifications have equal fire dates and bodies, so they hash alike. Those that differ only
// in another field share a hash, and isEqual tells them apart.
NSUInteger UILocalNotification::hash() {
    return (_fireDate ? _fireDate->hash() : 0) ^ (_alertBody ? _alertBody->hash() : 0);
}

// The copy shares the objects its fields point to. The setters replace a field rather than alter
// the object in it, so setting one on the copy leaves the original as it was.
id UILocalNotification::copy() {
    auto copy = make<UILocalNotification>();
    copy->_fireDate = _fireDate;
    copy->_timeZone = _timeZone;
    copy->_alertBody = _alertBody;
    copy->_alertAction = _alertAction;
    copy->_soundName = _soundName;
    copy->_applicationIconBadgeNumber = _applicationIconBadgeNumber;
    copy->_userInfo = _userInfo;
    return copy;
}

Ref<NSString> UILocalNotification::description() {
    Ref<NSDictionary> plist = propertyList();
    return NSString::stringWithFormat(NS("<UILocalNotification %@>"), plist.get());
}
