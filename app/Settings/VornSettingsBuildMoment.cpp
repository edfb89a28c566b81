#include "app/Settings/VornSettingsBuildMoment.h"

// The build stamps this one file with the moment the build tree was configured.
NSString* VornSettingsBuildMoment() { return NS(VORNIX_BUILD_MOMENT); }
