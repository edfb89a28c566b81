/*
 * Supplies the default behaviour that object classes inherit: teardown, class queries,
 * identity-based equality and hashing, and key-value coding. Key access looks the name up in the
 * runtime class's property table and falls back to the undefined-key methods, which raise unless
 * overridden. Key paths are walked one key at a time through the same virtual accessors, so a
 * class that overrides valueForKey is respected at every step.
 */
#include "platform/Foundation/NSObject.h"

#include "platform/Foundation/AssociatedObjects.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/ObjectBlock.h"

// Reached from destroy() when _blockOffset is nonzero: such an object lies inside a larger
// ObjectBlock, so a plain delete on its address would be wrong.
void NSObject::destroyBlockMember() const noexcept { ObjectBlock::destroyMember(this); }

NSObject::~NSObject() {
    // Both tables are keyed apart from the object, so entries left behind would outlast it. The
    // flags spare objects that never used the tables a lookup on each teardown.
    if (_hasSideTableObservationInfo)
        discardSideTableObservationInfo();
    if (_hasAssociatedObjects)
        objc_removeAssociatedObjects(this);
}

Class* NSObject::classObject() {
    // Created on first call, so a class registered at load time can ask for its superclass
    // whatever the initialization order of the source files.
    static Class* const cls = Class::create("NSObject", nullptr, &vorn_detail::makeDefault<NSObject>);
    return cls;
}

Class* NSObject::objectClass() const { return classObject(); }

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static Class* const vorn_registered_NSObject = NSObject::classObject();
VORN_LOAD_TIME_REGISTRATION_END

bool NSObject::isKindOfClass(const Class* cls) const {
    return cls && objectClass()->isSubclassOfClass(cls);
}

bool NSObject::isMemberOfClass(const Class* cls) const { return objectClass() == cls; }

Ref<NSString> NSObject::description() {
    return NSString::stringWithFormat(NS("<%s: %p>"), objectClass()->name().c_str(), static_cast<void*>(this));
}

Ref<NSString> NSObject::descriptionWithLocale_indent(NSObject*, NSUInteger) { return description(); }

bool NSObject::isEqual(NSObject* other) { return this == other; }

NSUInteger NSObject::hash() {
    // Folds the upper half of the address into the lower, so both count even if only the low bits
    // are used. For 0x7f1200001000 the low 32 bits become 0x1000 ^ 0x7f12 = 0x6f12.
    auto address = reinterpret_cast<uintptr_t>(this);
    return static_cast<NSUInteger>(address ^ (address >> 32));
}

id NSObject::copy() {
    NSException::raise(NSInvalidArgumentException,
                       NSString::stringWithFormat(NS("-[%s copy]: the class cannot be copied"),
                                                  objectClass()->name().c_str()));
}

id NSObject::mutableCopy() {
    NSException::raise(NSInvalidArgumentException,
                       NSString::stringWithFormat(NS("-[%s mutableCopy]: the class has no mutable form"),
                                                  objectClass()->name().c_str()));
}

id NSObject::valueForKey(NSString* key) {
    // A null key takes the same route as an unknown one.
    const KeyValueProperty* property = key ? objectClass()->propertyNamed(key->characters()) : nullptr;
    return property ? property->get(this) : valueForUndefinedKey(key);
}

void NSObject::setValue_forKey(NSObject* value, NSString* key) {
    const KeyValueProperty* property = key ? objectClass()->propertyNamed(key->characters()) : nullptr;
    // A property without a setter is read-only, and writing it is handled like writing an unknown
    // key.
    if (property && property->set)
        property->set(this, value, key);
    else
        setValue_forUndefinedKey(value, key);
}

id NSObject::valueForKeyPath(NSString* keyPath) {
    if (!keyPath)
        return valueForKey(keyPath);
    std::u16string_view rest = keyPath->characters();
    // Most paths are one key: asked with the path itself, they make no string per step.
    if (rest.find(u'.') == std::u16string_view::npos)
        return valueForKey(keyPath);
    // For "a.b" the first pass asks this object for "a" and the second asks that result for "b",
    // where no dot is left and the loop ends. Empty parts are not skipped: "a." asks the value of
    // "a" for an empty key.
    id value = this;
    while (value) {
        size_t dot = rest.find(u'.');
        Ref<NSString> key = NSString::stringWithUTF16(std::u16string(rest.substr(0, dot)));
        value = value->valueForKey(key);
        if (dot == std::u16string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    return value;
}

void NSObject::setValue_forKeyPath(NSObject* value, NSString* keyPath) {
    // Searching backwards splits off only the last key: "a.b.c" has its last dot at 3, so "a.b" is
    // resolved to the owner and "c" is set on it. A null path or one without a dot is passed on as
    // a single key.
    NSRange dot = keyPath ? keyPath->rangeOfString_options(NS("."), NSBackwardsSearch) : NSRange{NSNotFound, 0};
    if (dot.location == static_cast<NSUInteger>(NSNotFound)) {
        setValue_forKey(value, keyPath);
        return;
    }
    if (id owner = valueForKeyPath(keyPath->substringToIndex(dot.location)))
        owner->setValue_forKey(value, keyPath->substringFromIndex(dot.location + 1));
}

id NSObject::valueForUndefinedKey(NSString* key) {
    NSException::raise(NSUndefinedKeyException,
                       NSString::stringWithFormat(NS("[<%s %p> valueForUndefinedKey:]: no property for the key %@"),
                                                  objectClass()->name().c_str(), static_cast<void*>(this), key));
}

void NSObject::setValue_forUndefinedKey(NSObject*, NSString* key) {
    NSException::raise(NSUndefinedKeyException,
                       NSString::stringWithFormat(NS("[<%s %p> setValue:forUndefinedKey:]: no settable property for the key %@"),
                                                  objectClass()->name().c_str(), static_cast<void*>(this), key));
}

void NSObject::setNilValueForKey(NSString* key) {
    NSException::raise(NSInvalidArgumentException,
                       NSString::stringWithFormat(NS("[<%s %p> setNilValueForKey:]: cannot set null for the key %@"),
                                                  objectClass()->name().c_str(), static_cast<void*>(this), key));
}
