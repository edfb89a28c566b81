#pragma once
// Walks an array by index, holding each element while the visitor runs, so that a visitor
// (a block, a named operation, a comparison) that changes the array cannot make the walk read
// outside it or lose the element in hand. Changing an array while it is walked is still the
// caller's error; the walk only stays defined.
#include <type_traits>

#include "platform/Foundation/NSArray.h"

// visit(element, index) answers whether to go on, or returns nothing to walk every element.
template <class Visit>
void TQWalkArray(NSArray* array, NSUInteger start, NSUInteger end, Visit visit) {
    for (NSUInteger i = start; i < end && i < array->count(); ++i) {
        id element = array->objects()[i];
        if constexpr (std::is_void_v<decltype(visit(element.get(), i))>) {
            visit(element.get(), i);
        } else {
            if (!visit(element.get(), i))
                return;
        }
    }
}

template <class Visit>
void TQWalkArray(NSArray* array, Visit visit) {
    TQWalkArray(array, 0, array->count(), visit);
}

// The element at the index, held, or null once the array has become shorter.
inline id TQElementAt(NSArray* array, NSUInteger index) {
    return index < array->count() ? id(array->objects()[index]) : id();
}
