#pragma once
// Hands out the objects of a collection one at a time, then null.
#include "platform/Foundation/NSObject.h"

class NSArray;

class NSEnumerator : public NSObject {
    VORN_DECLARE_CLASS(NSEnumerator)
public:
    // The next object, or null when none is left.
    virtual id nextObject() = 0;
    // The objects not handed out yet.
    Ref<NSArray> allObjects();

    // The array's objects in order; the enumerator keeps the array.
    static Ref<NSEnumerator> enumeratorWithArray(NSArray* array);
};
