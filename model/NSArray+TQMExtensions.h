#pragma once
// NSArray(TQMExtensions): keeps the integer ordering key of siblings ("rank") sparse and in
// order. Moving objects among siblings only gives them new key values between their new
// neighbours; the siblings are renumbered, evenly over the whole 32-bit range, only when the gap
// is too small.
#include "platform/Foundation/NSArray.h"

// The receiver holds siblings sorted ascending by the key. Gives the objects, in their order,
// key values that place them at the index among the other siblings. Siblings that do not manage
// the key, or that are deleted, neither limit the gap nor receive a value. Equal keys of
// neighbours are first separated by lowering the earlier one.
void moveObjects_toIndex_inArraySortedByIntegerKey(NSArray* self, NSArray* objects, NSUInteger index, NSString* key);
