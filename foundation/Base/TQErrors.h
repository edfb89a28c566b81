#pragma once
// The foundation library's own error domain; each operation that reports into it documents its
// code.
#include "platform/Foundation/NSString.h"

inline constexpr NSString* TQErrorDomain = NS("com.tarvelworks.framework.TarvelFoundation.ErrorDomain");
