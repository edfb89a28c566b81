/*
 * Looks a key up in the main bundle, falling back to the key.
 */
#include "app/Forecast/ForecastLocalizedString.h"

#include "platform/Foundation/NSBundle.h"

Ref<NSString> ForecastLocalizedString(NSString* key) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, nullptr);
}
