#pragma once
// The user's preferences: values the user or the program set, over defaults registered at start.
// Safe to use from any thread.
#include <mutex>

#include "platform/Foundation/NSDictionary.h"

class NSUserDefaults : public NSObject {
    VORN_DECLARE_CLASS(NSUserDefaults)
public:
    static NSUserDefaults* standardUserDefaults();

    // A set value, else the registered default, else null.
    Ref<NSObject> objectForKey(NSString* key);
    void setObject_forKey(NSObject* value, NSString* key);
    void removeObjectForKey(NSString* key);
    // A number's or a string's boolean value; false when absent.
    bool boolForKey(NSString* key);
    void setBool_forKey(bool value, NSString* key);
    void registerDefaults(NSDictionary* defaults);

private:
    std::mutex _lock;
    Ref<NSMutableDictionary> _values = NSMutableDictionary::dictionary();
    Ref<NSMutableDictionary> _registered = NSMutableDictionary::dictionary();
};
