#pragma once
// Coordinates as degrees, minutes and seconds, for showing a place chosen on the map: every step
// truncates, nothing rounds. 10.5 is +10° 30' 0.00" and -0.25 is -0° 15' 0.00"; the sign, not a
// hemisphere letter, tells north from south and east from west.
#include "platform/CoreLocation/CLLocation.h"

Ref<NSString> coordinateString(CLLocation* self, double degrees);
// "<latitude>, <longitude>" in that form.
Ref<NSString> latitudeLongitudeString(CLLocation* self);
