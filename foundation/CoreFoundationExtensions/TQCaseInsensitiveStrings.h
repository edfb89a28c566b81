#pragma once
// Case-insensitive string keys for the C-level collections: keys are copied on insertion,
// compared by the platform's case-insensitive comparison and hashed by their first 16
// characters, so strings that differ only after the 16th share a hash.
#include "platform/Foundation/CFCollectionCallBacks.h"

class NSString;

bool TQCaseInsensitiveStringIsEqual(const void* string1, const void* string2);
// For printable ASCII, the characters lower-cased and folded in by rotating the hash right by
// 7 bits and OR-ing each in above bit 16; with any other character among the first 16, the
// platform hash of those characters lower-cased.
CFHashCode TQCaseInsensitiveStringHash(const void* string);

extern const CFDictionaryKeyCallBacks TQCaseInsensitiveStringKeyDictionaryCallbacks;
