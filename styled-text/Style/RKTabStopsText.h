#pragma once
// The text form of a list of tab stops, which the tab-stops style attribute holds: the entries
// joined by ",", each the location printed with "%g" and one letter for the type: "D" decimal,
// "C" centre, "R" right, "L" left.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

Ref<NSString> RKStringForTabStops(NSArray* tabStops);
// Reads the text forgivingly: the tabs read before anything it cannot read (a missing comma, a
// location that is not a finite number, a missing type) are the answer. The text of the default
// tab stops gives the shared default list itself.
Ref<NSArray> RKTabStopsForString(NSString* string);
