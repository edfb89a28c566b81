#pragma once
// Plays a sound file once as a system sound, disposed once it has played, and vibrates the
// device; an unreadable file plays nothing and does not vibrate.
#include "platform/Foundation/NSURL.h"

void ForecastPlayAlertSoundAtURL(NSURL* url);
