#pragma once
// The application's own texts, from the main bundle's "Localizable" table; the key is the English.
#include "platform/Foundation/NSBundle.h"

inline Ref<NSString> AppLocalizedString(NSString* key) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, nullptr);
}
