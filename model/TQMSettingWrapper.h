#pragma once
// The settings of one editing context's database by key: a stored "Setting" object's value, or
// the registered default for keys never stored. Key-value coding and observing work on the
// setting keys. Settings arrive from other devices, so the typed reads answer the neutral value
// for a value of the wrong kind.
#include "foundation/Base/TQObject.h"

class NSDateComponents;
class TQMEditingContext;
class TQMSetting;

class TQMSettingWrapper : public TQObject {
    VORN_DECLARE_CLASS(TQMSettingWrapper)
public:
    static Ref<TQMSettingWrapper> settingWrapperForEditingContext(TQMEditingContext* editingContext);
    void _initWithEditingContext(TQMEditingContext* editingContext);

    static Ref<NSArray> allSettingKeys();
    static bool isSettingKey(NSString* key);

    id objectForKey(NSString* key);
    // Does nothing for a value equal to the current one (defaults included), so a setting set to
    // its default without ever being stored stays unstored.
    void setObject_forKey(NSObject* value, NSString* key);
    void removeObjectForKey(NSString* key);
    // Logs a key without a default.
    id defaultObjectForKey(NSString* key);
    bool hasNonDefaultObjectForKey(NSString* key);

    id valueForKey(NSString* key) override { return objectForKey(key); }
    void setValue_forKey(NSObject* value, NSString* key) override { setObject_forKey(value, key); }

    bool boolForKey(NSString* key);
    void setBool_forKey(bool value, NSString* key);
    NSInteger integerForKey(NSString* key);
    void setInteger_forKey(NSInteger value, NSString* key);
    // Hour, minute and second of a "hh:mm:ss" text or an array of three numbers; parts that are
    // missing or unusable read as 0.
    Ref<NSDateComponents> timeComponentsForSetting(NSString* key);
    void setTimeComponents_forSetting(NSDateComponents* components, NSString* key);

    // The stored setting, or null (logged when the fetch fails).
    TQMSetting* _settingForKey(NSString* key);

    TQMEditingContext* editingContext() const { return _editingContext; }
    // Whether a change of the key made through the wrapper is being announced already, so that
    // the stored setting does not announce it a second time.
    bool isAnnouncingChangeForKey(NSString* key) const { return _announcedKey && _announcedKey->isEqual(key); }

private:
    Ref<TQMEditingContext> _editingContext;
    Ref<NSString> _announcedKey;
};
