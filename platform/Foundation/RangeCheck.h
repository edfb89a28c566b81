#pragma once
// The bounds check shared by the classes that take ranges: raises NSRangeException naming the
// receiver's class and the operation when the range does not lie inside [0, length].
#include "platform/Foundation/NSObject.h"

void NSCheckRange(const NSObject* receiver, const char* operation, NSRange range, NSUInteger length);
