#pragma once
// A notification the application asks the system to show at a moment: its fire date, read as
// an absolute moment when it has no time zone, else as a time on the wall clock (the fire
// date's reading in its zone) that fires when the device's clock shows it, wherever the device
// is then; the alert's body and action, a sound, the number for the application's icon and
// information of the application's own. Notifications are equal when all of that is equal.
// The system keeps copies (UILocalNotificationScheduler), in the property-list form below.
#include <optional>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSTimeZone.h"

inline NSString* const UILocalNotificationDefaultSoundName = NS("UILocalNotificationDefaultSoundName");

class UILocalNotification : public NSObject {
    VORN_DECLARE_CLASS(UILocalNotification)
public:
    NSDate* fireDate() const { return _fireDate.get(); }
    void setFireDate(NSDate* date) { _fireDate = date; }
    NSTimeZone* timeZone() const { return _timeZone.get(); }
    void setTimeZone(NSTimeZone* zone) { _timeZone = zone; }
    NSString* alertBody() const { return _alertBody.get(); }
    void setAlertBody(NSString* body);
    NSString* alertAction() const { return _alertAction.get(); }
    void setAlertAction(NSString* action);
    NSString* soundName() const { return _soundName.get(); }
    void setSoundName(NSString* name);
    NSInteger applicationIconBadgeNumber() const { return _applicationIconBadgeNumber; }
    void setApplicationIconBadgeNumber(NSInteger number) { _applicationIconBadgeNumber = number; }
    NSDictionary* userInfo() const { return _userInfo.get(); }
    void setUserInfo(NSDictionary* info);

    // The moment it fires with the device in the given zone; none without a fire date.
    std::optional<NSTimeInterval> fireTimeInTimeZone(NSTimeZone* deviceZone) const;

    // A dictionary of property-list values; the user information must be one too.
    Ref<NSDictionary> propertyList() const;
    // Null when the form is not one that propertyList writes.
    static Ref<UILocalNotification> notificationWithPropertyList(NSObject* plist);

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override;
    Ref<NSString> description() override;

private:
    Ref<NSDate> _fireDate;
    Ref<NSTimeZone> _timeZone;
    Ref<NSString> _alertBody;
    Ref<NSString> _alertAction;
    Ref<NSString> _soundName;
    NSInteger _applicationIconBadgeNumber = 0;
    Ref<NSDictionary> _userInfo;
};
