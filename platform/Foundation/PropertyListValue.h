#pragma once
// What may stand in a property list: strings, numbers, dates, data, arrays, and dictionaries
// with string keys.
#include <string>

#include "platform/Foundation/NSObject.h"

// The reason the object cannot stand in a property list (a member of another class, a
// dictionary key that is not a string, a collection that contains itself), or empty.
std::string propertyListProblem(NSObject* plist);
