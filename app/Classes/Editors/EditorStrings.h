#pragma once
// Texts of the item editors and their cells and pickers: the main bundle's default string table,
// whose keys are the English texts.
#include "platform/Foundation/NSString.h"

Ref<NSString> EditorLocalizedString(NSString* key);
