/*
 * Looks entries up in the shared table and renders them as text, using the key and value callbacks
 * the table holds.
 */
#include "platform/Foundation/CFMutableDictionary.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/CollectionDescription.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(CFMutableDictionary, NSObject)

const void* CFMutableDictionary::getValue(const void* key) const {
    const Entry* entry = _table.find(key);
    return entry ? entry->value : nullptr;
}

bool CFMutableDictionary::getValueIfPresent(const void* key, const void** value) const {
    const Entry* entry = _table.find(key);
    // The out pointer may be null to ask only about presence, and its target is left unchanged
    // when the key is absent.
    if (entry && value)
        *value = entry->value;
    return entry != nullptr;
}

Ref<NSString> CFMutableDictionary::description() {
    std::u16string text = u"{\n";
    _table.forEach([&](const Entry& entry) {
        text += collectionIndent(1);
        text += vorn_callbacks::describe(_table.keyCallBacks().copyDescription, entry.key)->characters();
        text += u" = ";
        text += vorn_callbacks::describe(_table.valueCallBacks().copyDescription, entry.value)->characters();
        text += u";\n";
    });
    text += u"}";
    return NSString::stringWithUTF16(std::move(text));
}
