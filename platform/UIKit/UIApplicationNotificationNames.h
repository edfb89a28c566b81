#pragma once
// The names of the application's notifications that libraries below the user interface observe
// on the default centre: the application posts them, tests post them themselves.
#include "platform/Foundation/NSString.h"

// The clock jumped: the day changed, the time zone changed or the user set the time.
inline constexpr NSString* UIApplicationSignificantTimeChangeNotification = NS("UIApplicationSignificantTimeChangeNotification");
inline constexpr NSString* UIApplicationDidBecomeActiveNotification = NS("UIApplicationDidBecomeActiveNotification");
inline constexpr NSString* UIApplicationDidEnterBackgroundNotification = NS("UIApplicationDidEnterBackgroundNotification");
inline constexpr NSString* UIApplicationWillEnterForegroundNotification = NS("UIApplicationWillEnterForegroundNotification");
