#pragma once
// Every user preference is reached through one shared object per key, made on the first request
// and kept for the life of the process. A preference caches its current value and its registered
// default, so that the many reads per event do not go to the user defaults; it writes changes
// through to the standard user defaults and then posts TQPreferenceDidChangeNotification, with
// the preference as object, on a notification centre of the preferences' own.
//
// Defaults are registered at launch from the bundles (TQBundleRegistry); each registration moves
// every preference to a new cache generation with one counter increment, and a preference
// reloads its value and default on its next read. A value written to the user defaults by
// another path is seen after the next registration or set through the preference.
//
// Any thread may read, set and observe preferences. One global lock guards the table of
// preferences, the registered-keys cache, the counter's increments and the user-defaults read of
// a refresh; each preference's own recursive lock guards its cache and is held over the write of
// a set and the update of its controller. No path holds both. A read that finds its cache
// current takes only the preference's own lock.
#include <cstdint>
#include <mutex>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSString.h"

class NSArray;
class NSData;
class NSDictionary;
class NSSet;
class TQEnumNameTable;

inline constexpr NSString* TQPreferenceDidChangeNotification = NS("TQPreferenceDidChangeNotification");

class TQPreference : public NSObject {
    VORN_DECLARE_CLASS(TQPreference)

protected:
    // Only the preference class makes preferences: preferenceForKey hands out the one per key.
    class Making {
        Making() = default;
        friend class TQPreference;
    };

public:
    // Not to be used: raises through KZRaiseUnusedImplementation.
    TQPreference();
    TQPreference(Making, NSString* key);

    // The shared preference of the key, made on the first request; a later request answers the
    // existing object whatever table or class it names.
    static TQPreference* preferenceForKey(NSString* key);
    // Made as a TQEnumeratedPreference over the table when a table is given.
    static TQPreference* preferenceForKey_enumeration(NSString* key, TQEnumNameTable* names);
    // Made as a T, a subclass with a (Making, NSString*) constructor.
    template <class T>
    static TQPreference* preferenceForKey(NSString* key) {
        return preferenceForKey_maker(key, [](NSString* k) -> Ref<TQPreference> { return make<T>(Making(), k); });
    }

    // The keys of every preference made so far and of every registered default.
    static Ref<NSSet> registeredKeys();
    // Drops the registered-keys cache and moves every preference to a new cache generation;
    // called after defaults are registered.
    static void recacheRegisteredKeys();

    // A null preference observes every preference.
    static void addObserver_selector_forPreference(NSObject* observer, NSNotificationCenter::Selector selector,
                                                   TQPreference* preference);
    static void removeObserver_forPreference(NSObject* observer, TQPreference* preference);

    // The text as a value of the sample's kind: the null object for null or null text; the text
    // for a string sample; an int, a double or a boolean for a number sample; a date from its
    // XML form; a property list for an array or a dictionary; null for data and anything else.
    static id coerceStringValue_toTypeOfPropertyListValue(NSString* string, NSObject* sample);

    NSString* key() const { return _key; }
    virtual TQEnumNameTable* enumeration() const { return nullptr; }

    // A controller whose key path (the key after the controller key, when one is given) mirrors
    // every value set through the preference.
    id controller();
    Ref<NSString> controllerKey();
    void setController_key(NSObject* controller, NSString* controllerKey);

    // The user's value, else the registered default, else null.
    id objectValue();
    // The registered default, or null.
    virtual id defaultObjectValue();
    // False when the value and the default are the same object, both empty, or equal.
    bool hasNonDefaultValue();
    // Removes the user's value so that the default applies again.
    void restoreDefaultValue();

    virtual Ref<NSString> stringValue();
    virtual Ref<NSArray> arrayValue();
    virtual Ref<NSDictionary> dictionaryValue();
    virtual Ref<NSData> dataValue();
    Ref<NSArray> stringArrayValue();
    // 0, 0.0 or false without a value.
    virtual int32_t intValue();
    virtual NSInteger integerValue();
    virtual uint32_t unsignedIntValue();
    virtual NSUInteger unsignedIntegerValue();
    virtual float floatValue();
    virtual double doubleValue();
    virtual bool boolValue();
    // Raise NSInvalidArgumentException on a preference that is not enumerated.
    virtual int32_t enumeratedValue();
    virtual void setEnumeratedValue(int32_t value);

    // Storing null is restoreDefaultValue.
    void setObjectValue(NSObject* value);
    virtual void setStringValue(NSString* value);
    virtual void setArrayValue(NSArray* value);
    virtual void setDictionaryValue(NSDictionary* value);
    virtual void setDataValue(NSData* value);
    virtual void setIntValue(int32_t value);
    virtual void setIntegerValue(NSInteger value);
    void setUnsignedIntValue(uint32_t value);
    void setUnsignedIntegerValue(NSUInteger value);
    virtual void setFloatValue(float value);
    virtual void setDoubleValue(double value);
    virtual void setBoolValue(bool value);

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;

protected:
    // Raises NSInvalidArgumentException: "-<operation> called on <kind> <preference> (<key>)".
    [[noreturn]] void raiseWrongKind(const char* operation, const char* kind);

private:
    using Maker = Ref<TQPreference> (*)(NSString* key);
    static TQPreference* preferenceForKey_maker(NSString* key, Maker maker);

    void refresh();
    void storeObjectValue(NSObject* value);

    const Ref<NSString> _key;
    std::recursive_mutex _lock;
    uint32_t _generation = 0;
    id _value;
    id _defaultValue;
    id _controller;
    Ref<NSString> _controllerKey;
    bool _updatingController = false;
};
