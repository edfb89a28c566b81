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

NSArray* allowedStatuses(Class* cls) {
    TQMObjectClassOperations* operations = cls ? TQMObjectClassOperations::forClass(cls) : nullptr;
    return operations ? operations->allowedStatuses() : TQMObjectClassOperations::allStatuses();
}
