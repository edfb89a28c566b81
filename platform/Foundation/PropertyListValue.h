#pragma once
// What may stand in a property list: strings, numbers, dates, data, arrays, and dictionaries
// with string keys, nested no deeper than both forms read.
#include <string>

#include "platform/Foundation/NSObject.h"

// The deepest a value may sit: the top value is at depth 0 and the members and keys of a
// collection one deeper than the collection. Both readers refuse deeper lists and both writers
// refuse to write them, which also bounds the recursion of every reader and writer.
inline constexpr unsigned PropertyListMaximumDepth = 512;

// The reason the object cannot stand in a property list (a member of another class, a
// dictionary key that is not a string, a collection that contains itself, nesting deeper than
// PropertyListMaximumDepth), or empty. A collection the list holds in several places is checked
// once.
std::string propertyListProblem(NSObject* plist);
