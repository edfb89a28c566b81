/*
 * Reads typed values out of dictionaries and builds changed, merged and deep copies of them,
 * through free functions that take the dictionary first and accept null for it. Getters without a
 * default call their counterpart with null, false or zero. Numeric getters pass through one shared
 * reader and geometry getters through another, which differ in how they treat a value of the wrong
 * kind. The copying functions collect pairs in a local mutable dictionary, and those that promise
 * an immutable result finish with an immutable copy of it, so the source is left as it was.
 */
#include "foundation/OpenStepExtensions/NSDictionary+TQExtensions.h"

#include "foundation/OpenStepExtensions/NSString+TQConversion.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSValue.h"

namespace {

// A number or string value read by the reader for its kind; any other value cannot answer.
template <class T, class FromNumber, class FromString>
T readNumber(NSDictionary* self, NSObject* key, T defaultValue, const char* operation, FromNumber fromNumber,
             FromString fromString) {
    // A null dictionary counts as a missing key, so both end at the default on the next test.
    NSObject* value = self ? self->objectForKey(key) : nullptr;
    if (!value)
        return defaultValue;
    // From here the default is out of play: a present number or string is converted whatever it
    // holds.
    if (auto* number = cast<NSNumber>(value))
        return fromNumber(number);
    if (auto* string = cast<NSString>(value))
        return fromString(string);
    // Raising instead of returning the default keeps a wrongly typed entry from passing for a
    // missing one. A date read by intForKey ends here, and the message names the date's class and
    // the operation.
    NSException::raise_format(NSInvalidArgumentException, NS("-[%s %s]: unrecognized selector sent to instance %p"),
                              value->objectClass()->name(), operation, static_cast<const void*>(value));
}

// A non-empty string in the text form, or a boxed value; the default otherwise.
template <class T, class FromString, class FromValue>
T readGeometry(NSDictionary* self, NSObject* key, T defaultValue, FromString fromString, FromValue fromValue) {
    // Unlike the numeric reader, this one raises nothing itself when the value has the wrong kind.
    NSObject* value = self ? self->objectForKey(key) : nullptr;
    // The length test comes before parsing, so an empty string falls through to the default
    // instead of being parsed as geometry.
    if (auto* string = cast<NSString>(value); string && string->length() > 0)
        return fromString(string);
    if (auto* boxed = cast<NSValue>(value))
        return fromValue(boxed);
    return defaultValue;
}

// The changed copies rely on copy giving an immutable dictionary even for a mutable receiver.
// Returning the working dictionary directly would hand callers something they could still alter.
Ref<NSDictionary> immutableCopy(NSDictionary* dictionary) { return cast<NSDictionary>(dictionary->copy()); }

// Registered so that a deep copy of a dictionary inside another container reaches it by name.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool deepMutableCopyRegistered =
    registerMethod<&deepMutableCopy>(NSDictionary::classObject(), "deepMutableCopy");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

// The result is a plain pointer without a Ref of its own, whether it is the stored string or the
// default, so a caller that changes the dictionary meanwhile must hold it.
NSString* stringForKey_defaultValue(NSDictionary* self, NSObject* key, NSString* defaultValue) {
    auto* string = self ? cast<NSString>(self->objectForKey(key)) : nullptr;
    return string ? string : defaultValue;
}

NSString* stringForKey(NSDictionary* self, NSObject* key) { return stringForKey_defaultValue(self, key, nullptr); }

NSArray* stringArrayForKey_defaultValue(NSDictionary* self, NSObject* key, NSArray* defaultValue) {
    auto* array = self ? cast<NSArray>(self->objectForKey(key)) : nullptr;
    if (!array)
        return defaultValue;
    // One element of another kind rejects the whole array: {"a", 1} gives the default, not a
    // shortened array. An empty array never enters the loop and is returned as it is.
    for (NSUInteger i = 0; i < array->count(); ++i)
        if (!cast<NSString>(array->objectAtIndex(i)))
            return defaultValue;
    return array;
}

NSArray* stringArrayForKey(NSDictionary* self, NSObject* key) { return stringArrayForKey_defaultValue(self, key, nullptr); }

// A value that is neither string nor number gives the default here, where the numeric getters
// would raise.
bool boolForKey_defaultValue(NSDictionary* self, NSObject* key, bool defaultValue) {
    NSObject* value = self ? self->objectForKey(key) : nullptr;
    if (auto* string = cast<NSString>(value))
        return boolValue(string);
    if (auto* number = cast<NSNumber>(value))
        return number->boolValue();
    return defaultValue;
}

bool boolForKey(NSDictionary* self, NSObject* key) { return boolForKey_defaultValue(self, key, false); }

float floatForKey_defaultValue(NSDictionary* self, NSObject* key, float defaultValue) {
    return readNumber(self, key, defaultValue, "floatValue", [](NSNumber* n) { return n->floatValue(); },
                      [](NSString* s) { return s->floatValue(); });
}

float floatForKey(NSDictionary* self, NSObject* key) { return floatForKey_defaultValue(self, key, 0); }

double doubleForKey_defaultValue(NSDictionary* self, NSObject* key, double defaultValue) {
    return readNumber(self, key, defaultValue, "doubleValue", [](NSNumber* n) { return n->doubleValue(); },
                      [](NSString* s) { return s->doubleValue(); });
}

double doubleForKey(NSDictionary* self, NSObject* key) { return doubleForKey_defaultValue(self, key, 0); }

// A fraction is dropped: the string "12.75" reads as 12.
int32_t intForKey_defaultValue(NSDictionary* self, NSObject* key, int32_t defaultValue) {
    return readNumber(self, key, defaultValue, "intValue", [](NSNumber* n) { return n->intValue(); },
                      [](NSString* s) { return s->intValue(); });
}

int32_t intForKey(NSDictionary* self, NSObject* key) { return intForKey_defaultValue(self, key, 0); }

// A negative string wraps round to the unsigned range: "-1" reads as 4294967295, which is 2^32 -
// 1.
uint32_t unsignedIntForKey_defaultValue(NSDictionary* self, NSObject* key, uint32_t defaultValue) {
    return readNumber(self, key, defaultValue, "unsignedIntValue", [](NSNumber* n) { return n->unsignedIntValue(); },
                      [](NSString* s) { return unsignedIntValue(s); });
}

uint32_t unsignedIntForKey(NSDictionary* self, NSObject* key) { return unsignedIntForKey_defaultValue(self, key, 0); }

NSInteger integerForKey_defaultValue(NSDictionary* self, NSObject* key, NSInteger defaultValue) {
    return readNumber(self, key, defaultValue, "integerValue", [](NSNumber* n) { return n->integerValue(); },
                      [](NSString* s) { return s->integerValue(); });
}

NSInteger integerForKey(NSDictionary* self, NSObject* key) { return integerForKey_defaultValue(self, key, 0); }

unsigned long long unsignedLongLongForKey_defaultValue(NSDictionary* self, NSObject* key,
                                                       unsigned long long defaultValue) {
    return readNumber(
        self, key, defaultValue, "unsignedLongLongValue", [](NSNumber* n) { return n->unsignedLongLongValue(); },
        [](NSString* s) { return unsignedLongLongValue(s); });
}

unsigned long long unsignedLongLongForKey(NSDictionary* self, NSObject* key) {
    return unsignedLongLongForKey_defaultValue(self, key, 0);
}

// The text "{1, 2}" reads as the point (1, 2), and a boxed point is unpacked without going through
// text.
CGPoint pointForKey_defaultValue(NSDictionary* self, NSObject* key, CGPoint defaultValue) {
    return readGeometry(self, key, defaultValue, &CGPointFromString, [](NSValue* v) { return v->CGPointValue(); });
}

CGPoint pointForKey(NSDictionary* self, NSObject* key) { return pointForKey_defaultValue(self, key, CGPointZero); }

CGSize sizeForKey_defaultValue(NSDictionary* self, NSObject* key, CGSize defaultValue) {
    return readGeometry(self, key, defaultValue, &CGSizeFromString, [](NSValue* v) { return v->CGSizeValue(); });
}

CGSize sizeForKey(NSDictionary* self, NSObject* key) { return sizeForKey_defaultValue(self, key, CGSizeZero); }

CGRect rectForKey_defaultValue(NSDictionary* self, NSObject* key, CGRect defaultValue) {
    return readGeometry(self, key, defaultValue, &CGRectFromString, [](NSValue* v) { return v->CGRectValue(); });
}

CGRect rectForKey(NSDictionary* self, NSObject* key) { return rectForKey_defaultValue(self, key, CGRectZero); }

// The value's kind is not checked, so the caller must cast before using it as anything narrower
// than NSObject.
NSObject* objectForKey_defaultObject(NSDictionary* self, NSObject* key, NSObject* defaultObject) {
    NSObject* value = self ? self->objectForKey(key) : nullptr;
    return value ? value : defaultObject;
}

// The loop returns on its first pass; the final null is reached only when the dictionary is empty.
NSObject* anyObject(NSDictionary* self) {
    if (!self)
        return nullptr;
    for (const auto& entry : *self)
        return entry.value;
    return nullptr;
}

Ref<NSDictionary> dictionaryWithObject_forKey(NSDictionary* self, NSObject* object, NSObject* key) {
    if (!self)
        return nullptr;
    // The count is tested first so that begin() is read only when there is an entry behind it.
    bool onlyThisKey = self->count() == 1 && self->begin()->key->isEqual(key);
    // No other pair has to survive in these cases, so the result is built directly: {a: 1} with a
    // set to 2 gives {a: 2}, and with a null object an empty dictionary.
    if (self->count() == 0 || onlyThisKey)
        return object ? NSDictionary::dictionaryWithObject_forKey(object, key) : NSDictionary::dictionary();
    // This compares pointers, not contents. It also catches the removal of a key that is absent,
    // since both sides are then null.
    if (self->objectForKey(key) == object)
        return immutableCopy(self);
    // The old pair is left out of the walk and the new one set afterwards. For {a: 1, b: 2} with a
    // set to 3, b is carried over and then a: 3 is added; with a null object only b remains.
    Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionary();
    for (const auto& entry : *self)
        if (!entry.key->isEqual(key))
            changed->setObject_forKey(entry.value, entry.key);
    if (object)
        changed->setObject_forKey(object, key);
    return immutableCopy(changed);
}

Ref<NSDictionary> dictionaryByAddingObjectsFromDictionary(NSDictionary* self, NSDictionary* other) {
    if (!self)
        return nullptr;
    if (!other || other->count() == 0)
        return immutableCopy(self);
    // Two passes do the merge: the first takes this dictionary's keys with any replacement values,
    // the second adds the keys only the other has. Merging {a: 1} with {a: 2, b: 3} puts a: 2 in
    // the first pass and b: 3 in the second.
    Ref<NSMutableDictionary> merged = NSMutableDictionary::dictionary();
    bool changed = false;
    for (const auto& entry : *self) {
        NSObject* replacement = other->objectForKey(entry.key);
        // Identity decides whether anything changed, so an equal but distinct replacement still
        // counts as a change.
        changed |= replacement && replacement != entry.value.get();
        merged->setObject_forKey(replacement ? replacement : entry.value.get(), entry.key);
    }
    for (const auto& entry : *other) {
        if (!self->objectForKey(entry.key)) {
            merged->setObject_forKey(entry.value, entry.key);
            changed = true;
        }
    }
    // With no change the merged pairs equal this dictionary's own, so it is copied instead, which
    // also makes a mutable source immutable.
    return changed ? immutableCopy(merged) : immutableCopy(self);
}

// This walks the pairs and compares with isEqual, so the cost grows with the size and, where
// several values are equal, the first one met decides the key.
NSObject* keyForObjectEqualTo(NSDictionary* self, NSObject* object) {
    if (!self || !object)
        return nullptr;
    for (const auto& entry : *self)
        if (entry.value->isEqual(object))
            return entry.key;
    return nullptr;
}

Ref<NSMutableDictionary> deepMutableCopy(NSDictionary* self) {
    if (!self)
        return nullptr;
    Ref<NSMutableDictionary> copy = NSMutableDictionary::dictionary();
    for (const auto& entry : *self) {
        // The deep form must be asked for first: a nested dictionary also has mutableCopy, which
        // would leave its inner values shared. A value with neither operation, such as a number,
        // goes into the copy as the same object.
        id value = entry.value;
        if (respondsToSelector(value, "deepMutableCopy"))
            value = sendMessage<id>(value, "deepMutableCopy");
        else if (respondsToSelector(value, "mutableCopy"))
            value = value->mutableCopy();
        copy->setObject_forKey(value, entry.key);
    }
    return copy;
}

// A null dictionary gives null, not an empty collection, here and in the three functions below.
Ref<NSArray> copyKeys(NSDictionary* self) { return self ? self->allKeys() : nullptr; }

// The keys go into a new array, so adding to or removing from it does not touch the dictionary.
Ref<NSMutableArray> mutableCopyKeys(NSDictionary* self) {
    return self ? NSMutableArray::arrayWithArray(self->allKeys()) : nullptr;
}

Ref<NSSet> copyKeySet(NSDictionary* self) { return self ? NSSet::setWithArray(self->allKeys()) : nullptr; }

Ref<NSMutableSet> mutableCopyKeySet(NSDictionary* self) {
    return self ? NSMutableSet::setWithArray(self->allKeys()) : nullptr;
}

void makeValuesPerformSelector_withObject(NSDictionary* self, SEL selector, NSObject* object) {
    if (!self)
        return;
    // A snapshot, so that an operation that changes the dictionary cannot upset the walk.
    Ref<NSArray> values = self->allValues();
    // The array also keeps each value alive until its turn, even if an earlier call removed it
    // from the dictionary. Results are dropped.
    for (NSUInteger i = 0; i < values->count(); ++i)
        sendMessageForAnyResult(values->objectAtIndex(i), selector, object);
}

// The selector must still name a one-argument operation, which receives null.
void makeValuesPerformSelector(NSDictionary* self, SEL selector) {
    makeValuesPerformSelector_withObject(self, selector, nullptr);
}
