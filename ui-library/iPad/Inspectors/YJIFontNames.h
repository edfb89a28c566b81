#pragma once
// The names the font inspectors show: a font's display or family name, a face's name without
// its family, and the base face of a family (the face with the fewest style traits, which stands
// for the family in lists). Each name is worked out once per font or family and kept for the
// life of the process. Main thread only.
#include "platform/Foundation/NSString.h"
#include "platform/UIKit/UIFont.h"

// The family name (familyName true) or the face's display name; "???" without a font or when no
// font of its name can be made.
Ref<NSString> YJICachedFontDisplayName(UIFont* font, bool familyName);
// "Regular" for a face named as its family; otherwise the face's name without the family's.
Ref<NSString> YJIFaceNameByRemovingFamily(NSString* faceName, NSString* familyName);
// The PostScript name of the family's base face; null for a family without a usable face.
Ref<NSString> YJIBaseFontNameForFamily(NSString* familyName);
bool YJIIsBaseFontNameOfFamily(NSString* postScriptName, NSString* familyName);

namespace vorn_inspectors {
// Empties the name caches, so that a measurement can start cold as a fresh process does.
void forgetCachedFontNames();
}  // namespace vorn_inspectors
