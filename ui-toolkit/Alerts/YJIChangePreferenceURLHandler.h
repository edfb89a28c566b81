#pragma once
// The command that changes preferences from a special URL's query ("key=value&key"): each value
// is converted to the type of the preference's registered default and stored (a key without a
// value returns the preference to its default), and each change is shown in an alert. A value
// that cannot be converted stops the command there with false; the keys before it stay changed.
#include "platform/Foundation/NSURL.h"

bool YJIChangePreferenceURLHandler(NSURL* url);
