#pragma once
// When this program was built: an XML date in UTC with milliseconds, fixed by the build.
#include "platform/Foundation/NSString.h"

NSString* VornSettingsBuildMoment();
