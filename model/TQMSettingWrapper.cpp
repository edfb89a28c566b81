/*
 * Presents the settings of one editing context as values by key. Reads fetch the stored object by
 * primary key and fall back on the registered default, and the typed reads convert what
 * objectForKey() returns. Writes pass through setObject_forKey(), which skips equal values,
 * creates the stored object when it is first needed and puts the change between two notices.
 * Meanwhile _announcedKey names the key, and TQMSetting::setValueData() checks it before sending
 * notices of its own.
 */
#include "model/TQMSettingWrapper.h"

#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMSetting.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQMSettingWrapper, TQObject)

namespace {

// NSNull counts as no value, just like a null pointer.
bool isEmpty(NSObject* value) { return !value || cast<NSNull>(value); }

// The integer value of a number or of a text; anything else (a dictionary, array or data from
// another device) is none.
bool integerOf(NSObject* value, long long* out) {
    if (auto* number = cast<NSNumber>(value)) {
        *out = number->longLongValue();
        return true;
    }
    // Text gives its leading number: "9:30" gives 9. Text without one, such as "yes", gives 0 and
    // still counts as an integer.
    if (auto* text = cast<NSString>(value)) {
        *out = text->longLongValue();
        return true;
    }
    return false;
}

}  // namespace

Ref<TQMSettingWrapper> TQMSettingWrapper::settingWrapperForEditingContext(TQMEditingContext* editingContext) {
    Ref<TQMSettingWrapper> wrapper = make<TQMSettingWrapper>();
    wrapper->_initWithEditingContext(editingContext);
    return wrapper;
}

void TQMSettingWrapper::_initWithEditingContext(TQMEditingContext* editingContext) { _editingContext = editingContext; }

Ref<NSArray> TQMSettingWrapper::allSettingKeys() {
    Ref<NSDictionary> defaults = TQMSetting::registeredDefaults();
    return defaults->allKeys();
}

// Asks the defaults only: a key that is stored but not registered is not a setting key, and
// neither is null.
bool TQMSettingWrapper::isSettingKey(NSString* key) { return TQMSetting::registeredDefaultForKey(key) != nullptr; }

TQMSetting* TQMSettingWrapper::_settingForKey(NSString* key) {
    if (!_editingContext || !key)
        return nullptr;
    Ref<NSError> error;
    id found = _editingContext->fetchObjectWithPrimaryKey_entityName_error(key, TQMSettingEntityName, &error);
    // Nothing found and no error means that the key was never stored, which is normal and not
    // logged.
    if (!found && error) {
        NSLog(NS("TQMSettingWrapper: Warning: %@: Failed to look up setting in database: %@"), key,
              toPropertyList(error));
        return nullptr;
    }
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<TQMSetting>(found.get());
}

id TQMSettingWrapper::objectForKey(NSString* key) {
    if (TQMSetting* setting = _settingForKey(key)) {
        // The value is empty when the stored data cannot be decoded, and the default then takes
        // its place.
        id value = setting->value();
        if (!isEmpty(value))
            return value;
    }
    return defaultObjectForKey(key);
}

void TQMSettingWrapper::setObject_forKey(NSObject* value, NSString* key) {
    if (!key)
        return;
    // The current value is what readers see, stored or default. Going back to the default is still
    // a write: with false stored and true as the default, setting true stores true and keeps the
    // object.
    id current = objectForKey(key);
    if (VYVValuesAreEqual(current, value))
        return;
    willChangeValueForKey(key);
    // Marks the key while the stored object changes, so that setValueData() leaves the notices to
    // this method.
    _announcedKey = key;
    TQMSetting* setting = _settingForKey(key);
    // The first differing value creates the object, with the key as its primary key; later lookups
    // find it by that key.
    if (!setting) {
        Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            TQMSettingEntityName, _editingContext, key);
        setting = cast<TQMSetting>(inserted.get());
    }
    if (setting)
        setting->setValue(value);
    _editingContext->settingChanged();
    // Cleared before the notice goes out, so a change that an observer makes to the stored object
    // in response is announced in its own right.
    _announcedKey = nullptr;
    didChangeValueForKey(key);
}

void TQMSettingWrapper::removeObjectForKey(NSString* key) {
    // The check keeps a removal from creating an object for a key never stored. A stored object
    // stays in the database with its data cleared.
    if (_settingForKey(key))
        setObject_forKey(nullptr, key);
}

id TQMSettingWrapper::defaultObjectForKey(NSString* key) {
    id value = TQMSetting::registeredDefaultForKey(key);
    if (!value)
        NSLog(NS("Warning: Missing default setting for %@"), key);
    return value;
}

bool TQMSettingWrapper::hasNonDefaultObjectForKey(NSString* key) {
    TQMSetting* setting = _settingForKey(key);
    if (!setting)
        return false;
    // For cleared data value() already returns the registered default, so a removed setting
    // compares as equal below and the answer is false.
    id stored = setting->value();
    // Asks TQMSetting directly, because defaultObjectForKey() would log a key without a default.
    return !VYVValuesAreEqual(isEmpty(stored) ? nullptr : stored.get(), TQMSetting::registeredDefaultForKey(key));
}

bool TQMSettingWrapper::boolForKey(NSString* key) {
    id value = objectForKey(key);
    if (auto* text = cast<NSString>(value.get()))
        return text->boolValue();
    // A dictionary, array or data is neither text nor number and reads as false.
    auto* number = cast<NSNumber>(value.get());
    return number && number->boolValue();
}

void TQMSettingWrapper::setBool_forKey(bool value, NSString* key) { setObject_forKey(NSNumber::numberWithBool(value), key); }

NSInteger TQMSettingWrapper::integerForKey(NSString* key) {
    id value = objectForKey(key);
    long long integer = 0;
    return integerOf(value, &integer) ? static_cast<NSInteger>(integer) : 0;
}

void TQMSettingWrapper::setInteger_forKey(NSInteger value, NSString* key) {
    setObject_forKey(NSNumber::numberWithInteger(value), key);
}

Ref<NSDateComponents> TQMSettingWrapper::timeComponentsForSetting(NSString* key) {
    id value = objectForKey(key);
    Ref<NSArray> parts;
    if (auto* text = cast<NSString>(value.get()))
        parts = text->componentsSeparatedByString(NS(":"));
    else if (auto* array = cast<NSArray>(value.get()))
        parts = array;
    // Fields without a usable part keep their 0. "9:30" gives 9, 30 and 0; a plain number yields
    // no parts and so 0, 0 and 0; parts after the third are ignored.
    NSInteger fields[3] = {0, 0, 0};
    for (NSUInteger i = 0; parts && i < 3 && i < parts->count(); ++i) {
        long long integer = 0;
        if (integerOf(parts->objectAtIndex(i), &integer))
            fields[i] = static_cast<NSInteger>(integer);
    }
    Ref<NSDateComponents> components = make<NSDateComponents>();
    components->setHour(fields[0]);
    components->setMinute(fields[1]);
    components->setSecond(fields[2]);
    return components;
}

void TQMSettingWrapper::setTimeComponents_forSetting(NSDateComponents* components, NSString* key) {
    if (!components)
        return;
    // A field nobody set is written as 0.
    auto field = [](NSInteger value) { return value == NSDateComponentUndefined ? 0 : value; };
    // Hour 6 and minute 5 with no second give "06:05:00", which timeComponentsForSetting() splits
    // at the colons again. As this passes through setObject_forKey(), an unchanged time is neither
    // written nor announced.
    setObject_forKey(NSString::stringWithFormat(NS("%02d:%02d:%02d"), field(components->hour()),
                                                field(components->minute()), field(components->second())),
                     key);
}
