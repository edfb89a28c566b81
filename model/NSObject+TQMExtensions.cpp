/*
 * Answers property, validation and status questions for an object or class of any kind, by trying
 * the model type first and falling back to a general answer.
 */
#include "model/NSObject+TQMExtensions.h"

#include "model/TQMObject.h"
#include "object-database/VYVEntity.h"

bool hasManagedProperty(NSObject* object, NSString* name) {
    if (auto* modelObject = cast<TQMObject>(object))
        return modelObject->hasManagedProperty(name);
    if (auto* persistent = cast<VYVObject>(object))
        return name && persistent->entity()->propertyNamed(name);
    return false;
}

bool setValidatedValue_forKey_error(NSObject* self, NSObject* value, NSString* key, Ref<NSError>* outError) {
    if (!self)
        return false;
    // Validation may replace the value through this variable, so the setter below must use it and
    // not the argument. A failed validation leaves the object unchanged.
    id validated = value;
    if (auto* modelObject = cast<TQMObject>(self))
        if (!modelObject->validateValue_forKey_error(&validated, key, outError))
            return false;
    self->setValue_forKey(validated, key);
    return true;
}

NSArray* allowedStatuses(Class* cls) {
    TQMObjectClassOperations* operations = cls ? TQMObjectClassOperations::forClass(cls) : nullptr;
    // A null class also gets the full list.
    return operations ? operations->allowedStatuses() : TQMObjectClassOperations::allStatuses();
}
