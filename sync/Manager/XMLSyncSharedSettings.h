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
    OutOfRange,     // a number outside the setting's range
};

// The sync location (text) is required in a record; the file-store debug level (0 to 2) and the
// two sync intervals (from 5 seconds to a day after the first edit, from a minute to a week
// between syncs) may come with it.
XMLSyncSharedSettingVerdict XMLSyncSharedSettingVerdictForValue(NSString* key, NSObject* value);
