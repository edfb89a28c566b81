#pragma once
// Strings the editors keep as copies, so that a mutable string handed in can change later
// without changing what a cell or picker shows.
#include "platform/Foundation/NSString.h"

inline Ref<NSString> copiedString(NSString* string) { return string ? cast<NSString>(string->copy()) : nullptr; }
