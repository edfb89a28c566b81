#include "model/TQMLoadedSlot.h"

#include "model/TQMModel.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVProperty.h"

TQMSharedModelProperty::TQMSharedModelProperty(NSString* entityName, NSString* key) {
    VYVModel* model = TQMModel();
    _entity = model ? model->entityNamed(entityName) : nullptr;
    _property = _entity ? _entity->propertyNamed(key) : nullptr;
}

NSObject* TQMPrimitiveValue(VYVObject* object, NSString* key) {
    if (!object->isFault() && !object->_needsAwakeFromFetch() && object->_hasValues()) {
        if (VYVProperty* property = object->entity()->propertyNamed(key)) {
            NSObject* stored = VYVObjectStoredValue(object, property);
            // A to-one's slot may hold a key to resolve, and a to-many's no set yet to fetch.
            // The cached cast answers for an object of a model class without walking its superclasses.
            bool answers = !property->isRelationship() ||
                           (property->isToMany() ? stored != nullptr : !stored || cast<VYVObject>(stored));
            if (answers)
                return stored;
        }
    }
    id value = VYVObjectGetPrimitiveValueForKey(object, key);
    NSObject* borrowed = value.get();
    return borrowed;
}
