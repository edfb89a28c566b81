/*
 * Declares two families of setters that differ in what a missing key means. After a plain setter
 * the key holds the value, whatever it is; after a setter with a default, a missing key stands for
 * that default, so the reading side has to apply the same one. A null dictionary is ignored
 * throughout.
 */
#pragma once
// Typed setters, and setters that leave no key behind for a value equal to its default.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSDictionary.h"

// A forward declaration is enough, since only a pointer to the array appears here.
class NSArray;

// Puts one object under each key of the array; a null array stores nothing.
void setObject_forKeys(NSMutableDictionary* self, NSObject* object, NSArray* keys);

void setFloatValue_forKey(NSMutableDictionary* self, float value, NSObject* key);
void setDoubleValue_forKey(NSMutableDictionary* self, double value, NSObject* key);
// The function name fixes the stored type, and the argument is converted before the call: passing
// 2.7 here stores 2.
void setIntValue_forKey(NSMutableDictionary* self, int32_t value, NSObject* key);
void setUnsignedIntValue_forKey(NSMutableDictionary* self, uint32_t value, NSObject* key);
void setIntegerValue_forKey(NSMutableDictionary* self, NSInteger value, NSObject* key);
void setUnsignedIntegerValue_forKey(NSMutableDictionary* self, NSUInteger value, NSObject* key);
void setUnsignedLongLongValue_forKey(NSMutableDictionary* self, unsigned long long value, NSObject* key);
// Stores false as well as true; use the variant with a default to leave no entry for one of them.
void setBoolValue_forKey(NSMutableDictionary* self, bool value, NSObject* key);
// Stored in their text forms.
void setPointValue_forKey(NSMutableDictionary* self, CGPoint value, NSObject* key);
// The entry is a string such as "{3, 4}", not a number or a boxed structure.
void setSizeValue_forKey(NSMutableDictionary* self, CGSize value, NSObject* key);
void setRectValue_forKey(NSMutableDictionary* self, CGRect value, NSObject* key);

// Removes the key for a null object or one equal to the default.
void setObject_forKey_defaultObject(NSMutableDictionary* self, NSObject* object, NSObject* key, NSObject* defaultObject);
// Remove the key for a value equal to the default (a NaN is never equal, so it is stored).
void setFloatValue_forKey_defaultValue(NSMutableDictionary* self, float value, NSObject* key, float defaultValue);
void setDoubleValue_forKey_defaultValue(NSMutableDictionary* self, double value, NSObject* key, double defaultValue);
// Also clears an older entry: if the key holds 6 and the default is 5, passing 5 removes it.
void setIntValue_forKey_defaultValue(NSMutableDictionary* self, int32_t value, NSObject* key, int32_t defaultValue);
void setUnsignedIntValue_forKey_defaultValue(NSMutableDictionary* self, uint32_t value, NSObject* key,
                                             uint32_t defaultValue);
void setIntegerValue_forKey_defaultValue(NSMutableDictionary* self, NSInteger value, NSObject* key,
                                         NSInteger defaultValue);
void setUnsignedIntegerValue_forKey_defaultValue(NSMutableDictionary* self, NSUInteger value, NSObject* key,
                                                 NSUInteger defaultValue);
void setUnsignedLongLongValue_forKey_defaultValue(NSMutableDictionary* self, unsigned long long value, NSObject* key,
                                                  unsigned long long defaultValue);
// Only the value that differs from the default leaves an entry, so the key's presence alone does
// not mean true.
void setBoolValue_forKey_defaultValue(NSMutableDictionary* self, bool value, NSObject* key, bool defaultValue);
void setPointValue_forKey_defaultValue(NSMutableDictionary* self, CGPoint value, NSObject* key, CGPoint defaultValue);
// Width and height must both equal the default for the key to be removed.
void setSizeValue_forKey_defaultValue(NSMutableDictionary* self, CGSize value, NSObject* key, CGSize defaultValue);
void setRectValue_forKey_defaultValue(NSMutableDictionary* self, CGRect value, NSObject* key, CGRect defaultValue);
