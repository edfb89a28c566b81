/*
 * Stores typed values in a dictionary, boxing numbers and booleans as NSNumber and turning
 * geometry into text. The plain setters build the object and pass it to store. The setters with a
 * default pass the raw value, the result of a comparison and a builder to storeUnlessDefault,
 * which either removes the key or builds and stores. Both helpers ignore a null dictionary.
 */
#include "foundation/OpenStepExtensions/NSMutableDictionary+TQExtensions.h"

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// The null test comes after the caller has built the value, so a null dictionary merely discards
// that object.
void store(NSMutableDictionary* self, NSObject* value, NSObject* key) {
    if (self)
        self->setObject_forKey(value, key);
}

// Removes the key when the value is its default, else stores what make() builds.
template <class T, class Make>
void storeUnlessDefault(NSMutableDictionary* self, T value, NSObject* key, bool isDefault, Make make) {
    // The caller works out isDefault because equality depends on the type: the == operator,
    // isEqual or a geometry function. The builder runs only when storing, so a default value
    // creates no object.
    if (!self)
        return;
    // Removing, not just skipping, clears an earlier entry: after storing 5, setting the default 0
    // must not leave the 5 behind.
    if (isDefault)
        self->removeObjectForKey(key);
    else
        self->setObject_forKey(make(value), key);
}

}  // namespace

void setObject_forKeys(NSMutableDictionary* self, NSObject* object, NSArray* keys) {
    // A null or empty key array stores nothing. The same object is passed for each key, so a later
    // change to a mutable object may show under several keys.
    for (NSUInteger i = 0; keys && i < keys->count(); ++i)
        store(self, object, keys->objectAtIndex(i));
}

void setFloatValue_forKey(NSMutableDictionary* self, float value, NSObject* key) {
    // Boxed in single precision: 0.1f read back as a double is about 0.100000001, not 0.1.
    store(self, NSNumber::numberWithFloat(value), key);
}

void setDoubleValue_forKey(NSMutableDictionary* self, double value, NSObject* key) {
    store(self, NSNumber::numberWithDouble(value), key);
}

void setIntValue_forKey(NSMutableDictionary* self, int32_t value, NSObject* key) {
    store(self, NSNumber::numberWithInt(value), key);
}

void setUnsignedIntValue_forKey(NSMutableDictionary* self, uint32_t value, NSObject* key) {
    store(self, NSNumber::numberWithUnsignedInt(value), key);
}

void setIntegerValue_forKey(NSMutableDictionary* self, NSInteger value, NSObject* key) {
    store(self, NSNumber::numberWithInteger(value), key);
}

void setUnsignedIntegerValue_forKey(NSMutableDictionary* self, NSUInteger value, NSObject* key) {
    store(self, NSNumber::numberWithUnsignedInteger(value), key);
}

void setUnsignedLongLongValue_forKey(NSMutableDictionary* self, unsigned long long value, NSObject* key) {
    // The unsigned builder keeps values above the signed 64-bit maximum from turning negative.
    store(self, NSNumber::numberWithUnsignedLongLong(value), key);
}

void setBoolValue_forKey(NSMutableDictionary* self, bool value, NSObject* key) {
    // False is stored as a real entry, so the key is present afterwards whatever the value.
    store(self, NSNumber::numberWithBool(value), key);
}

void setPointValue_forKey(NSMutableDictionary* self, CGPoint value, NSObject* key) {
    // The entry is a string, so a reader has to parse it back into a point.
    store(self, NSStringFromCGPoint(value), key);
}

void setSizeValue_forKey(NSMutableDictionary* self, CGSize value, NSObject* key) {
    store(self, NSStringFromCGSize(value), key);
}

void setRectValue_forKey(NSMutableDictionary* self, CGRect value, NSObject* key) {
    store(self, NSStringFromCGRect(value), key);
}

void setObject_forKey_defaultObject(NSMutableDictionary* self, NSObject* object, NSObject* key,
                                    NSObject* defaultObject) {
    // The order matters: the null test keeps isEqual from being called on a null object, and the
    // pointer test spares the call for the same object. A null object removes the key even when
    // the default is not null.
    bool isDefault = !object || object == defaultObject || object->isEqual(defaultObject);
    // The value is already an object, so the builder hands it back unchanged.
    storeUnlessDefault(self, object, key, isDefault, [](NSObject* value) { return value; });
}

void setFloatValue_forKey_defaultValue(NSMutableDictionary* self, float value, NSObject* key, float defaultValue) {
    // The comparison is exact, with no tolerance, but -0.0 equals 0.0 and so is removed for a
    // default of 0.0.
    storeUnlessDefault(self, value, key, value == defaultValue, &NSNumber::numberWithFloat);
}

void setDoubleValue_forKey_defaultValue(NSMutableDictionary* self, double value, NSObject* key, double defaultValue) {
    // Rounding counts as a difference: 0.1 + 0.2 with a default of 0.3 is stored, as the sum is
    // slightly larger.
    storeUnlessDefault(self, value, key, value == defaultValue, &NSNumber::numberWithDouble);
}

void setIntValue_forKey_defaultValue(NSMutableDictionary* self, int32_t value, NSObject* key, int32_t defaultValue) {
    // With a default of 5, the value 5 removes the key and 6 stores a number.
    storeUnlessDefault(self, value, key, value == defaultValue, &NSNumber::numberWithInt);
}

void setUnsignedIntValue_forKey_defaultValue(NSMutableDictionary* self, uint32_t value, NSObject* key,
                                             uint32_t defaultValue) {
    storeUnlessDefault(self, value, key, value == defaultValue, &NSNumber::numberWithUnsignedInt);
}

void setIntegerValue_forKey_defaultValue(NSMutableDictionary* self, NSInteger value, NSObject* key,
                                         NSInteger defaultValue) {
    storeUnlessDefault(self, value, key, value == defaultValue, &NSNumber::numberWithInteger);
}

void setUnsignedIntegerValue_forKey_defaultValue(NSMutableDictionary* self, NSUInteger value, NSObject* key,
                                                 NSUInteger defaultValue) {
    storeUnlessDefault(self, value, key, value == defaultValue, &NSNumber::numberWithUnsignedInteger);
}

void setUnsignedLongLongValue_forKey_defaultValue(NSMutableDictionary* self, unsigned long long value, NSObject* key,
                                                  unsigned long long defaultValue) {
    storeUnlessDefault(self, value, key, value == defaultValue, &NSNumber::numberWithUnsignedLongLong);
}

void setBoolValue_forKey_defaultValue(NSMutableDictionary* self, bool value, NSObject* key, bool defaultValue) {
    // The default need not be false: with a default of true, false is stored and true removes the
    // key.
    storeUnlessDefault(self, value, key, value == defaultValue, &NSNumber::numberWithBool);
}

void setPointValue_forKey_defaultValue(NSMutableDictionary* self, CGPoint value, NSObject* key, CGPoint defaultValue) {
    // Both coordinates must match the default; a difference in one stores the whole point.
    storeUnlessDefault(self, value, key, CGPointEqualToPoint(value, defaultValue), &NSStringFromCGPoint);
}

void setSizeValue_forKey_defaultValue(NSMutableDictionary* self, CGSize value, NSObject* key, CGSize defaultValue) {
    storeUnlessDefault(self, value, key, CGSizeEqualToSize(value, defaultValue), &NSStringFromCGSize);
}

void setRectValue_forKey_defaultValue(NSMutableDictionary* self, CGRect value, NSObject* key, CGRect defaultValue) {
    // The rectangles are compared as numbers, before any text is made, so the text format plays no
    // part in the decision.
    storeUnlessDefault(self, value, key, CGRectEqualToRect(value, defaultValue), &NSStringFromCGRect);
}
