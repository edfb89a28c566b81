#pragma once
// Plays a short sound file once as a system sound, disposed of once it has played, and vibrates
// the device with it. A file that cannot be made into a system sound plays nothing, and the
// device does not vibrate either. Main thread.
#include "platform/Foundation/NSURL.h"

void PlaySystemSoundAtURL(NSURL* url);
