#pragma once
// Texts of the inspectors: the string table "YJIInspectors" of the main bundle, whose keys are
// the English texts.
#include "platform/Foundation/NSBundle.h"

inline Ref<NSString> YJIInspectorsLocalizedString(NSString* key) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, NS("YJIInspectors"));
}
