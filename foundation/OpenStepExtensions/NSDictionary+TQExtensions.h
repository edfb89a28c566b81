#pragma once
// Typed reading of dictionary values with defaults, changed copies of immutable dictionaries,
// deep mutable copies, copies of the keys, and an operation sent to every value.
//
// The numeric getters read numbers and strings (a string by the string conversions); any other
// present value is the caller's error and raises NSInvalidArgumentException.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"

class NSArray;
class NSMutableArray;
class NSMutableSet;
class NSSet;

// The value when it is a string, else the default.
NSString* stringForKey_defaultValue(NSDictionary* self, NSObject* key, NSString* defaultValue);
NSString* stringForKey(NSDictionary* self, NSObject* key);
// The value when it is an array of strings only (an empty one included), else the default.
NSArray* stringArrayForKey_defaultValue(NSDictionary* self, NSObject* key, NSArray* defaultValue);
NSArray* stringArrayForKey(NSDictionary* self, NSObject* key);
// A string or number's bool value; the default for anything else.
bool boolForKey_defaultValue(NSDictionary* self, NSObject* key, bool defaultValue);
bool boolForKey(NSDictionary* self, NSObject* key);
float floatForKey_defaultValue(NSDictionary* self, NSObject* key, float defaultValue);
float floatForKey(NSDictionary* self, NSObject* key);
double doubleForKey_defaultValue(NSDictionary* self, NSObject* key, double defaultValue);
double doubleForKey(NSDictionary* self, NSObject* key);
int32_t intForKey_defaultValue(NSDictionary* self, NSObject* key, int32_t defaultValue);
int32_t intForKey(NSDictionary* self, NSObject* key);
uint32_t unsignedIntForKey_defaultValue(NSDictionary* self, NSObject* key, uint32_t defaultValue);
uint32_t unsignedIntForKey(NSDictionary* self, NSObject* key);
NSInteger integerForKey_defaultValue(NSDictionary* self, NSObject* key, NSInteger defaultValue);
NSInteger integerForKey(NSDictionary* self, NSObject* key);
unsigned long long unsignedLongLongForKey_defaultValue(NSDictionary* self, NSObject* key,
                                                       unsigned long long defaultValue);
unsigned long long unsignedLongLongForKey(NSDictionary* self, NSObject* key);
// A non-empty string in the text form, or a boxed value; the default for anything else.
CGPoint pointForKey_defaultValue(NSDictionary* self, NSObject* key, CGPoint defaultValue);
CGPoint pointForKey(NSDictionary* self, NSObject* key);
CGSize sizeForKey_defaultValue(NSDictionary* self, NSObject* key, CGSize defaultValue);
CGSize sizeForKey(NSDictionary* self, NSObject* key);
CGRect rectForKey_defaultValue(NSDictionary* self, NSObject* key, CGRect defaultValue);
CGRect rectForKey(NSDictionary* self, NSObject* key);
NSObject* objectForKey_defaultObject(NSDictionary* self, NSObject* key, NSObject* defaultObject);

// The value of the first key in enumeration order, or null.
NSObject* anyObject(NSDictionary* self);
// An immutable dictionary like this one with the key set to the object; a null object removes it.
Ref<NSDictionary> dictionaryWithObject_forKey(NSDictionary* self, NSObject* object, NSObject* key);
// An immutable dictionary of this one's pairs, the other's values winning where both have a key.
Ref<NSDictionary> dictionaryByAddingObjectsFromDictionary(NSDictionary* self, NSDictionary* other);
NSObject* keyForObjectEqualTo(NSDictionary* self, NSObject* object);
// Values answer their own deepMutableCopy where they have one, else their mutableCopy where
// they have a mutable form; keys are shared.
Ref<NSMutableDictionary> deepMutableCopy(NSDictionary* self);
Ref<NSArray> copyKeys(NSDictionary* self);
Ref<NSMutableArray> mutableCopyKeys(NSDictionary* self);
Ref<NSSet> copyKeySet(NSDictionary* self);
Ref<NSMutableSet> mutableCopyKeySet(NSDictionary* self);
// Sends the one-argument operation with the object to every value.
void makeValuesPerformSelector_withObject(NSDictionary* self, SEL selector, NSObject* object);
void makeValuesPerformSelector(NSDictionary* self, SEL selector);
