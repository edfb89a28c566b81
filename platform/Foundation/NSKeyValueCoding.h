#pragma once
// Reading an object's value by key. A dictionary answers its object for the key; any other
// object answers by sending the operation named by the key, with no argument, numbers and
// booleans coming back as NSNumber.
#include "platform/Foundation/NSString.h"

inline NSString* const NSUndefinedKeyException = NS("NSUndefinedKeyException");

// Null for a null object; raises NSUndefinedKeyException when the object has no such value.
id valueForKey(NSObject* object, NSString* key);
