#include "model/TQMProjectInfo.h"

#include "model/TQMModel.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMProjectInfo, TQMObject)
VYV_CLASS_OPERATIONS(TQMProjectInfo, TQMProjectInfoClassOperations)

void TQMProjectInfoClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    for (NSString* name :
         {TQMMinimumDueDateKey, TQMNumberOfOverdueTasksKey, TQMNumberOfDueSoonTasksKey, TQMNumberOfAvailableTasksKey,
          TQMNumberOfRemainingTasksKey, TQMFolderEffectiveActiveKey, TQMTaskDateToStartKey, TQMTaskBlockedKey,
          TQMTaskBlockedByFutureStartDateKey, TQMNextTaskKey})
        names->addObject(name);
}

void TQMProjectInfoClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                    VYVEntity* entity) {
    TQMObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
    names->addObject(TQMFolderKey);
}

bool TQMProjectInfo::hasManagedProperty(NSString* name) {
    if (TQMObject::hasManagedProperty(name))
        return true;
    NSSet* forwarded = TQMForwardedTaskKeySet();
    return name && forwarded && forwarded->containsObject(name);
}
