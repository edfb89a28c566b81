#pragma once
// Reads a list of objects the way a null-terminated argument list is read: up to the first
// null, so a null first object means an empty list.
#include <initializer_list>

#include "platform/Foundation/NSObject.h"

template <class Visit>
void TQForEachUpToNull(std::initializer_list<NSObject*> objects, Visit visit) {
    for (NSObject* object : objects) {
        if (!object)
            return;
        visit(object);
    }
}
