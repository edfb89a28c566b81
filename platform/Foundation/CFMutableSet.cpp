#include "platform/Foundation/CFMutableSet.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/CollectionDescription.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(CFMutableSet, NSObject)

const void* CFMutableSet::getValue(const void* value) const {
    const CallBackTable::Entry* entry = _table.find(value);
    return entry ? entry->key : nullptr;
}

Ref<NSString> CFMutableSet::description() {
    std::u16string text = u"{(\n";
    bool first = true;
    _table.forEach([&](const CallBackTable::Entry& entry) {
        if (!first)
            text += u",\n";
        first = false;
        text += collectionIndent(1);
        text += vorn_callbacks::describe(_table.keyCallBacks().copyDescription, entry.key)->characters();
    });
    text += u"\n)}";
    return NSString::stringWithUTF16(std::move(text));
}
