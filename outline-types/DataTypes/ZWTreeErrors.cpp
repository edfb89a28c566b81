/*
 * Translates error texts, falling back to the English text itself when untranslated.
 */
#include "outline-types/DataTypes/ZWTreeErrors.h"

#include "platform/Foundation/NSBundle.h"

Ref<NSString> ZWDataTypesLocalizedString(NSString* english) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(english, english, NS("ZWDataTypes"));
}
