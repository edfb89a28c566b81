#pragma once
// Reading a style's values as the text system's scalars. Values from an archive are stored as
// they came, so a number may lie outside its attribute's extent or be no number at all; readers
// clamp them here.
#include "styled-text/Style/RKStyleAttributeKinds.h"

// The value's float: numbers and texts have one, the not-a-number object and anything else is
// not a number.
float RKFloatOfValue(NSObject* value);
bool RKBoolOfValue(NSObject* value);
// A value below the extent becomes its start, one at or above its end the end; a not-a-number
// becomes the attribute's default (itself clamped).
float RKClampToExtent(float value, RKNumberStyleAttribute* attribute);
