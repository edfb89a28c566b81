#pragma once
// Names the delegate's database operations use: preferences, notifications and the user
// information key of region notifications.
#include "platform/Foundation/NSString.h"

// The transaction count above which the log is compacted when a package opens (sync off).
inline constexpr NSString* AppControllerAutocompactAtLaunchKey = NS("AutocompactThreshholdAtLaunch");
// The same when the application resigns active.
inline constexpr NSString* AppControllerAutocompactWhenIdleKey = NS("AutocompactThreshholdWhenIdle");
inline constexpr NSString* AppControllerLevelsOfUndoKey = NS("LevelsOfUndo");
inline constexpr NSString* AppControllerBadgeCountsOverdueKey = NS("BadgeCountsOverdueActions");
inline constexpr NSString* AppControllerBadgeCountsDueSoonKey = NS("BadgeCountsDueSoonActions");
inline constexpr NSString* AppControllerBadgeCountsFlaggedKey = NS("BadgeCountsFlaggedActions");
// Posted, with the delegate as object, after every compaction asked for with compactDatabase.
inline constexpr NSString* AppControllerDidCompactNotification = NS("AppControllerDidCompactNotification");
// The persistent identifier of the context whose place a region notification is about.
inline constexpr NSString* AppControllerRegionTransitionContextIdentifierKey =
    NS("NearbyRegionTransitionedForContextIdentifier");
