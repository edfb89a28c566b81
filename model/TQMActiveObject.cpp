#include "model/TQMActiveObject.h"

#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMActiveObject, TQMTreeObject)
VYV_CLASS_OPERATIONS(TQMActiveObject, TQMActiveObjectClassOperations)

void TQMActiveObjectClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMTreeObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    names->addObject(TQMEffectiveActiveKey);
}

bool TQMActiveObject::hasManagedProperty(NSString* name) {
    return TQMTreeObject::hasManagedProperty(name) || (name && name->isEqualToString(TQMStatusKey));
}
