#pragma once
// NSObject(ZWSearchTermMatching) with the string kinds' answers: whether a value matches a
// search term. Strings (and attributed strings, by their text) match when the term occurs in
// them without regard to case; any other object does not match unless its class registers its
// own "matchesStringSearchTerm:" operation.
#include "platform/Foundation/NSString.h"

bool matchesStringSearchTerm(NSObject* self, NSString* term);
