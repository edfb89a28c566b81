#pragma once
// Entry names that may become paths inside a destination folder: relative, without a ".."
// segment, a backslash or NUL, so that nothing written for them lands outside the folder.
#include "platform/Foundation/NSString.h"

bool YJIsSafeRelativeEntryName(NSString* name);
