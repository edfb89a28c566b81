#pragma once
// Objects made in a test's editing context as a save accepts them: every attribute without a
// default that may not be null is set, then the given values.
#include <initializer_list>
#include <utility>

#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSNumber.h"

namespace tqm_test {

using TestValues = std::initializer_list<std::pair<NSString*, id>>;

inline VYVObject* insertTestObject(TQMEditingContext* context, NSString* entityName, const char* key,
                                   TestValues values = {}) {
    Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        entityName, context, NSString::stringWithUTF8String(key));
    // The context keeps what it inserts, so the borrowed pointer outlives this call.
    VYVObject* object = inserted;
    for (const auto& [name, value] : values)
        object->setValue_forKey(value, name);
    return object;
}

// A context, folder or other object whose name is its key.
inline VYVObject* insertNamedTestObject(TQMEditingContext* context, NSString* entityName, const char* key,
                                        TestValues values = {}) {
    VYVObject* object = insertTestObject(context, entityName, key, {{TQMNameKey, NSString::stringWithUTF8String(key)}});
    for (const auto& [name, value] : values)
        object->setValue_forKey(value, name);
    return object;
}

inline TQMTask* insertTestTask(TQMEditingContext* context, const char* key, TestValues values = {}) {
    Ref<NSNumber> no = NSNumber::numberWithBool(false);
    VYVObject* object = insertNamedTestObject(context, TQMTaskEntityName, key,
                                              {{TQMSequentialKey, no}, {TQMCompleteWhenChildrenCompleteKey, no}});
    for (const auto& [name, value] : values)
        object->setValue_forKey(value, name);
    return cast<TQMTask>(object);
}

}  // namespace tqm_test
