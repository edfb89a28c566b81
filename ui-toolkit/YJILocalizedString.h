#pragma once
// Texts of the UI library: the string table "TarvelUI" of the main bundle, whose keys are the
// English texts.
#include "platform/Foundation/NSString.h"

inline constexpr NSString* YJIStringTable = NS("TarvelUI");

Ref<NSString> YJILocalizedString(NSString* key);
