#include "model/TQMNamedObject.h"

#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMNamedObject, TQMDatedObject)
VYV_CLASS_OPERATIONS(TQMNamedObject, TQMNamedObjectClassOperations)

void TQMNamedObjectClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    names->addObject(TQMRankPathKey);
    names->addObject(TQMHierarchicalNameKey);
}

void TQMNamedObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                     VYVEntity* entity) {
    TQMObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
    names->addObject(TQMRankKey);
}

bool TQMNamedObject::hasManagedProperty(NSString* name) {
    return TQMDatedObject::hasManagedProperty(name) || (name && name->isEqualToString(TQMNoteXMLElementKey));
}
