#pragma once
// The sync settings a desktop copy may hand this device over the local network (its shared
// settings record) and the kind of value each takes. Anyone on the network can publish such a
// record, so nothing outside this list is taken from one, and each value must have its kind and
// a bounded length; the location then goes through the sync manager's own check.
#include "platform/Foundation/NSString.h"

// Longer texts are refused; a sync location is far shorter.
inline constexpr NSUInteger XMLSyncSharedSettingMaximumLength = 2048;

enum class XMLSyncSharedSettingVerdict {
    Accepted,
    KeyNotShared,   // not one of the sync settings
    WrongKind,      // not of the setting's kind, or too long
};

// The sync location (text) is required in a record; the file-store debug level and the two sync
// intervals (numbers) may come with it.
XMLSyncSharedSettingVerdict XMLSyncSharedSettingVerdictForValue(NSString* key, NSObject* value);
