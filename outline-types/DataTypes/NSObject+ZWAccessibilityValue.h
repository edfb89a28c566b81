#pragma once
// NSValue, NSString and NSAttributedString (ZWAccessibilityValue): the value a screen reader
// speaks for a cell's value. Values and strings answer themselves, attributed strings their
// text. Other classes answer only when they register "accessibilityValue" themselves.
#include "platform/Foundation/NSObject.h"

id accessibilityValue(NSObject* self);
