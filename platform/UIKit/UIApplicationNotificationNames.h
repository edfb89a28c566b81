#pragma once
// The names of the application's notifications that libraries below the user interface observe
// on the default centre: the application posts them, tests post them themselves.
#include "platform/Foundation/NSString.h"

// The clock jumped: the day changed, the time zone changed or the user set the time.
inline NSString* const UIApplicationSignificantTimeChangeNotification = NS("UIApplicationSignificantTimeChangeNotification");
inline NSString* const UIApplicationDidBecomeActiveNotification = NS("UIApplicationDidBecomeActiveNotification");
inline NSString* const UIApplicationDidEnterBackgroundNotification = NS("UIApplicationDidEnterBackgroundNotification");
inline NSString* const UIApplicationWillEnterForegroundNotification = NS("UIApplicationWillEnterForegroundNotification");
