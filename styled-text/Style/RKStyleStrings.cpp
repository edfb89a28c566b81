/*
 * Fetches the style library's texts from its string table; the one-argument form passes the key as
 * its own fallback.
 */
#include "styled-text/Style/RKStyleStrings.h"

#include "platform/Foundation/NSBundle.h"

Ref<NSString> RKStyleLocalizedString(NSString* key) { return RKStyleLocalizedStringWithFallback(key, key); }

Ref<NSString> RKStyleLocalizedStringWithFallback(NSString* key, NSString* fallback) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, fallback, RKStyleStringTable);
}
