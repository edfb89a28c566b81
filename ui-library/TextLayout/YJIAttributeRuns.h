#pragma once
// The longest stretch of text over which one attribute keeps one value, whatever the other
// attributes do.
#include "platform/Foundation/NSAttributedString.h"

// From the index on, to the text's end at most; the value (null for none) goes to value.
NSRange YJILongestAttributeRun(NSAttributedString* string, NSString* name, NSUInteger index, NSObject** value);
