#include "model/TQMLoadedSlot.h"

#include "model/TQMModel.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVModel.h"

TQMSharedModelProperty::TQMSharedModelProperty(NSString* entityName, NSString* key) {
    VYVModel* model = TQMModel();
    _entity = model ? model->entityNamed(entityName) : nullptr;
    _property = _entity ? _entity->propertyNamed(key) : nullptr;
}

bool TQMReadLoadedSlot(VYVObject* object, const TQMSharedModelProperty& property, NSObject** outStored) {
    VYVProperty* slot = property.forEntity(object->entity());
    if (!slot || object->isFault() || object->_needsAwakeFromFetch())
        return false;
    *outStored = VYVObjectStoredValue(object, slot);
    return true;
}
