#pragma once
// In-place replacement of the characters of a set.
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSMutableString.h"

// Each character of the set becomes the replacement; the search resumes after the inserted
// text, so the replacement's own characters are not replaced again.
void replaceAllOccurrencesOfCharactersInSet_withString(NSMutableString* self, NSCharacterSet* set,
                                                       NSString* replacement);
