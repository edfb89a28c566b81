/*
 * Describes objects for debugging: a KZObject is asked through its own methods, while other
 * objects get defaults built on their platform description. Null in gives null out.
 */
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"

#include "foundation/Base/KZObject.h"
#include "platform/Foundation/Class.h"

Ref<NSMutableDictionary> debugDictionary(NSObject* self) {
    if (!self)
        return nullptr;
    if (auto* object = cast<KZObject>(self))
        return object->debugDictionary();
    auto dictionary = NSMutableDictionary::dictionary();
    dictionary->setObject_forKey(shortDescription(self), NS("__self__"));
    return dictionary;
}

Ref<NSString> shortDescription(NSObject* self) {
    if (!self)
        return nullptr;
    if (auto* object = cast<KZObject>(self))
        return object->shortDescription();
    return self->description();
}

Ref<NSString> KZClassAndPointerDescription(NSObject* object) {
    if (!object)
        return nullptr;
    // The name is that of the runtime class, so a TQObjectBinding held as a TQBinding prints as
    // TQObjectBinding.
    return NSString::stringWithFormat(NS("<%s:%p>"), object->objectClass()->name(), static_cast<void*>(object));
}
