#include "model/TQMTreeObject.h"

#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMTreeObject, TQMNamedObject)
VYV_CLASS_OPERATIONS(TQMTreeObject, TQMTreeObjectClassOperations)

void TQMTreeObjectClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMNamedObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    names->addObject(TQMChildrenCountKey);
}

void TQMTreeObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                    VYVEntity* entity) {
    TQMNamedObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
    names->addObject(TQMParentKey);
    names->removeObject(TQMChildrenKey);
}
