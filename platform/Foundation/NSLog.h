#pragma once
// Plain lines to the system log (standard error): "2026-01-31 12:00:00.000 name[pid:tid] text".
#include "platform/Foundation/NSString.h"

void NSLogString(NSString* message);

template <class... Args>
void NSLog(NSString* format, const Args&... arguments) {
    NSLogString(NSString::stringWithFormat(format, arguments...));
}
