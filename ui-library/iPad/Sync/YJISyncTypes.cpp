/*
 * Reads, writes and resets the sync preferences by key, and builds an account's folder address
 * from a base address kept in one of them.
 */
#include "ui-library/iPad/Sync/YJISyncTypes.h"

#include "file-store/TQSURLFunctions.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "foundation/Preferences/TQPreference.h"

Ref<NSString> YJISyncPreferenceString(NSString* key) { return TQPreference::preferenceForKey(key)->stringValue(); }

void YJISetSyncPreferenceString(NSString* key, NSString* value) {
    TQPreference::preferenceForKey(key)->setStringValue(value);
}

void YJIRestoreSyncPreferenceDefault(NSString* key) { TQPreference::preferenceForKey(key)->restoreDefaultValue(); }

Ref<NSURL> YJISyncAccountURL(NSString* baseURLPreferenceKey, NSString* username) {
    Ref<NSString> base = YJISyncPreferenceString(baseURLPreferenceKey);
    // An unset or empty setting gives no base address, and the caller then gets null.
    Ref<NSURL> baseURL = base && base->length() ? NSURL::URLWithString(base) : nullptr;
    if (!baseURL)
        return nullptr;
    // Slashes and colons are escaped too, so a name such as a/b stays one component, a%2Fb, and
    // does not name a nested folder.
    Ref<NSString> component = NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(
        username, false, false, false);
    return TQSURLWithChildComponent(baseURL, component);
}
