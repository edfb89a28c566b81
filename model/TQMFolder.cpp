#include "model/TQMFolder.h"

#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMFolder, TQMActiveObject)
VYV_CLASS_OPERATIONS(TQMFolder, TQMFolderClassOperations)

NSArray* TQMFolderClassOperations::allowedStatuses() {
    static NSArray* const statuses = NSArray::arrayWithObjects({TQMStatusActive, TQMStatusDropped}).leakRef();
    return statuses;
}

void TQMFolderClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMActiveObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    for (NSString* name : {TQMNumberOfDueSoonTasksKey, TQMNumberOfOverdueTasksKey, TQMNumberOfAvailableTasksKey})
        names->addObject(name);
}

void TQMFolderClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                VYVEntity* entity) {
    TQMActiveObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
    names->removeObject(TQMProjectInfosKey);
}
