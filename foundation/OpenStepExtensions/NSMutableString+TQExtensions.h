#pragma once
// NSMutableString(TQExtensions): replacing every occurrence of a string, collapsing runs of
// characters, normalizing line endings, appending a code point and appending lists of strings.
#include <cstdint>
#include <initializer_list>

#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSMutableString.h"

// Left to right and without overlaps; replacements are not searched again. False, changing
// nothing, when the search string is empty or absent.
bool replaceAllOccurrencesOfString_withString(NSMutableString* self, NSString* search, NSString* replacement);
// Each maximal run of characters from the set becomes one copy of the replacement.
void collapseAllOccurrencesOfCharactersInSet_toString(NSMutableString* self, NSCharacterSet* set,
                                                      NSString* replacement);
// CR LF, a lone CR and LF each become the ending.
void replaceAllLineEndingsWithString(NSMutableString* self, NSString* ending);
// Beyond U+FFFF as a surrogate pair; a value past U+10FFFF, which UTF-16 cannot hold, as U+FFFD.
void appendLongCharacter(NSMutableString* self, uint32_t character);
// Appends each string up to the first null.
void appendStrings(NSMutableString* self, std::initializer_list<NSString*> strings);
