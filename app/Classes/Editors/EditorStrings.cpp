/*
 * Looks up a text by its key, which also serves as the fallback when no translation exists.
 */
#include "app/Classes/Editors/EditorStrings.h"

#include "platform/Foundation/NSBundle.h"

Ref<NSString> EditorLocalizedString(NSString* key) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, nullptr);
}
