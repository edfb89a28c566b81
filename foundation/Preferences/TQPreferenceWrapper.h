#pragma once
// One shared object shaped like the user defaults that forwards every call to the preference of
// the key. Because valueForKey and setValue_forKey are answered this way, key paths through the
// wrapper reach preferences by key.
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"

class TQPreferenceWrapper : public NSObject {
    VORN_DECLARE_CLASS(TQPreferenceWrapper)
public:
    static TQPreferenceWrapper* sharedPreferenceWrapper();

    TQPreference* preferenceForKey(NSString* key) { return TQPreference::preferenceForKey(key); }

    id objectForKey(NSString* key) { return preferenceForKey(key)->objectValue(); }
    void setObject_forKey(NSObject* value, NSString* key) { preferenceForKey(key)->setObjectValue(value); }
    void removeObjectForKey(NSString* key) { preferenceForKey(key)->restoreDefaultValue(); }
    id valueForKey(NSString* key) override { return objectForKey(key); }
    void setValue_forKey(NSObject* value, NSString* key) override { setObject_forKey(value, key); }

    Ref<NSString> stringForKey(NSString* key) { return preferenceForKey(key)->stringValue(); }
    Ref<NSArray> arrayForKey(NSString* key) { return preferenceForKey(key)->arrayValue(); }
    Ref<NSDictionary> dictionaryForKey(NSString* key) { return preferenceForKey(key)->dictionaryValue(); }
    Ref<NSData> dataForKey(NSString* key) { return preferenceForKey(key)->dataValue(); }
    Ref<NSArray> stringArrayForKey(NSString* key) { return preferenceForKey(key)->stringArrayValue(); }
    int32_t intForKey(NSString* key) { return preferenceForKey(key)->intValue(); }
    NSInteger integerForKey(NSString* key) { return preferenceForKey(key)->integerValue(); }
    float floatForKey(NSString* key) { return preferenceForKey(key)->floatValue(); }
    double doubleForKey(NSString* key) { return preferenceForKey(key)->doubleValue(); }
    bool boolForKey(NSString* key) { return preferenceForKey(key)->boolValue(); }

    void setInt_forKey(int32_t value, NSString* key) { preferenceForKey(key)->setIntValue(value); }
    void setInteger_forKey(NSInteger value, NSString* key) { preferenceForKey(key)->setIntegerValue(value); }
    void setFloat_forKey(float value, NSString* key) { preferenceForKey(key)->setFloatValue(value); }
    void setDouble_forKey(double value, NSString* key) { preferenceForKey(key)->setDoubleValue(value); }
    void setBool_forKey(bool value, NSString* key) { preferenceForKey(key)->setBoolValue(value); }

    // Flushes the user defaults to storage.
    bool synchronize();
    // The standard user defaults' volatile domain of that name (the registration domain is one).
    Ref<NSDictionary> volatileDomainForName(NSString* name);
};
