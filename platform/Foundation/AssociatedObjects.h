#pragma once
// Values attached to an object from outside its class, by a key that is an address (usually of
// a static variable): a side table keyed by the object's identity. A held value is released
// when it is replaced, removed, or when the object goes away; an assigned one is only
// remembered, and its owner keeps it alive.
#include "platform/Foundation/NSObject.h"

// The platform's numbers. The atomic forms behave as the others: the table takes a lock.
enum objc_AssociationPolicy : uintptr_t {
    OBJC_ASSOCIATION_ASSIGN = 0,
    OBJC_ASSOCIATION_RETAIN_NONATOMIC = 1,
    OBJC_ASSOCIATION_COPY_NONATOMIC = 3,
    OBJC_ASSOCIATION_RETAIN = 01401,
    OBJC_ASSOCIATION_COPY = 01403,
};

// A null value removes the key.
void objc_setAssociatedObject(NSObject* object, const void* key, NSObject* value, objc_AssociationPolicy policy);
NSObject* objc_getAssociatedObject(NSObject* object, const void* key);
void objc_removeAssociatedObjects(NSObject* object);
