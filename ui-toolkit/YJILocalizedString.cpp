/*
 * Looks texts up in the main bundle, falling back to the key.
 */
#include "ui-toolkit/YJILocalizedString.h"

#include "platform/Foundation/NSBundle.h"

Ref<NSString> YJILocalizedString(NSString* key) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, YJIStringTable);
}
