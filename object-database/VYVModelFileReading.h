#pragma once
// Reading the model file: its elements' attributes by name, for the reading steps of the
// entity, attribute and relationship classes.
#include "foundation/XML/TQXMLCursor.h"

// The attributes of the cursor's innermost open element, name to value.
Ref<NSDictionary> VYVAttributesOfCurrentElement(TQXMLCursor* cursor);
