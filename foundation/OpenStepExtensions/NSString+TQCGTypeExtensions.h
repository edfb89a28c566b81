#pragma once
// NSString(TQCGTypeExtensions): a string read as the graphics floating type.
#include "platform/Foundation/NSString.h"

// The string's floatValue.
CGFloat cgFloatValue(NSString* self);
