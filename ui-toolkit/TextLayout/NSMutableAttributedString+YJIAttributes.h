#pragma once
// One attribute set over a range of attributed text, the other attributes of each run kept.
#include "platform/Foundation/NSAttributedString.h"

// A null value removes the attribute over the range.
void YJISetAttribute(NSMutableAttributedString* string, NSString* name, NSObject* value, NSRange range);
