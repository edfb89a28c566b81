#pragma once
// The kinds of destination that import and export travel to, the account preferences each one
// keeps, and the settings that say where the fixed services live.
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

enum YJISyncType : NSUInteger {
    YJISyncTypeTarvelSyncServer = 0,
    YJISyncTypeWebDAV = 1,
    YJISyncTypeITunes = 2,
    YJISyncTypeIDisk = 5,
};

inline constexpr NSString* YJITarvelSyncUsernamePreferenceKey = NS("YJITarvelSyncUsername");
inline constexpr NSString* YJIWebDAVLocationPreferenceKey = NS("YJIWebDAVLocation");
inline constexpr NSString* YJIWebDAVUsernamePreferenceKey = NS("YJIWebDAVUsername");
inline constexpr NSString* YJIMobileMeUsernamePreferenceKey = NS("YJIMobileMeUsername");
inline constexpr NSString* YJILastSyncWebDAVURLPreferenceKey = NS("LastSyncWebDAVURL");

// Settings: the WebDAV folders under which every account of the sync service and of the online
// disk is a folder named by the account, and the page about the sync service's accounts.
inline constexpr NSString* YJISyncServerBaseURLPreferenceKey = NS("YJISyncServerBaseURL");
inline constexpr NSString* YJIOnlineDiskBaseURLPreferenceKey = NS("YJIOnlineDiskBaseURL");
inline constexpr NSString* YJISyncServerAccountInfoURLPreferenceKey = NS("YJISyncServerAccountInfoURL");

// Posted when the user chose to go on with a server whose certificate is not trusted; the screens
// that were signing in or listing try again.
inline constexpr NSString* YJICertificateTrustUpdatedNotification = NS("YJICertificateTrustUpdated");

// The string preference's value, null when unset.
Ref<NSString> YJISyncPreferenceString(NSString* key);
void YJISetSyncPreferenceString(NSString* key, NSString* value);
// Back to the registered default.
void YJIRestoreSyncPreferenceDefault(NSString* key);

// The base address with the account name, percent-escaped, appended as a folder; null when the
// setting holds no usable address.
Ref<NSURL> YJISyncAccountURL(NSString* baseURLPreferenceKey, NSString* username);
