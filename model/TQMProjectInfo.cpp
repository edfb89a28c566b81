#include "model/TQMProjectInfo.h"

#include "model/TQMModel.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "object-database/VYVEntity.h"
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

bool TQMProjectInfo::isForwardedTaskKey(NSString* key) {
    if (!key || entity()->propertyNamed(key))
        return false;
    NSSet* forwarded = TQMForwardedTaskKeySet();
    return forwarded && forwarded->containsObject(key);
}

VYVObject* TQMProjectInfo::forwardingTask() {
    if (hasBeenDeletedOrInvalidated())
        return nullptr;
    id task = VYVObject::valueForKey(TQMTaskKey);
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<VYVObject>(task.get());
}

// A project info without its task (deleted, or met half-read from another device) answers
// nothing for the task's keys and ignores sets of them.
id TQMProjectInfo::valueForKey(NSString* key) {
    if (!isForwardedTaskKey(key))
        return TQMObject::valueForKey(key);
    VYVObject* task = forwardingTask();
    return task ? task->valueForKey(key) : nullptr;
}

void TQMProjectInfo::setValue_forKey(NSObject* value, NSString* key) {
    if (!isForwardedTaskKey(key)) {
        TQMObject::setValue_forKey(value, key);
        return;
    }
    if (VYVObject* task = forwardingTask())
        task->setValue_forKey(value, key);
}
