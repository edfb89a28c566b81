#include "platform/Foundation/NSUserDefaults.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSUserDefaults, NSObject)

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    static NSUserDefaults* const shared = make<NSUserDefaults>().leakRef();
    return shared;
}

Ref<NSObject> NSUserDefaults::objectForKey(NSString* key) {
    std::lock_guard guard(_lock);
    if (NSObject* value = _values->objectForKey(key))
        return value;
    return _registered->objectForKey(key);
}

void NSUserDefaults::setObject_forKey(NSObject* value, NSString* key) {
    std::lock_guard guard(_lock);
    _values->setValue_forKey(value ? value->copy().get() : nullptr, key);
}

void NSUserDefaults::removeObjectForKey(NSString* key) {
    std::lock_guard guard(_lock);
    _values->removeObjectForKey(key);
}

bool NSUserDefaults::boolForKey(NSString* key) {
    Ref<NSObject> value = objectForKey(key);
    if (auto* number = cast<NSNumber>(value))
        return number->boolValue();
    if (auto* string = cast<NSString>(value))
        return string->boolValue();
    return false;
}

void NSUserDefaults::setBool_forKey(bool value, NSString* key) { setObject_forKey(NSNumber::numberWithBool(value), key); }

void NSUserDefaults::registerDefaults(NSDictionary* defaults) {
    std::lock_guard guard(_lock);
    _registered->addEntriesFromDictionary(defaults);
}
