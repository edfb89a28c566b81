#pragma once
// Simple questions about text: emptiness, containment, leading white space, and where an
// encoding stops being able to write it.
#include "foundation/DataStructures/TQCharacterSet.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSStringEncoding.h"

bool containsCharacterInTQCharacterSet(NSString* self, TQCharacterSet* set);
bool containsCharacterInSet(NSString* self, NSCharacterSet* set);
// True for a missing or empty string, as every text contains the empty one.
bool containsString_options(NSString* self, NSString* string, NSUInteger options);
bool containsString(NSString* self, NSString* string);
// Tab, LF, CR or space first.
bool hasLeadingWhitespace(NSString* self);
// The first index (within the range) of a character the encoding cannot write, or NSNotFound.
NSUInteger indexOfCharacterNotRepresentableInCFEncoding_range(NSString* self, CFStringEncoding encoding, NSRange range);
NSUInteger indexOfCharacterNotRepresentableInCFEncoding(NSString* self, CFStringEncoding encoding);
// The run of whole composed characters that the encoding cannot write at all, from the first
// such character; {length, 0} when it can write everything.
NSRange rangeOfCharactersNotRepresentableInCFEncoding(NSString* self, CFStringEncoding encoding);

struct NSString_TQSimpleMatching {
    static bool isEmptyString(NSString* string) { return !string || string->length() == 0; }
};
