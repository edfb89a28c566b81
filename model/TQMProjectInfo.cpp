/*
 * Keeps the data of a project that its root task does not hold, and passes the rest on to that
 * task. Key-value access to a key the project's own entity lacks ends in the undefined-key
 * methods, which forward it if it is in the set of forwarded task keys. Notes, containment and the
 * modification date also go to the task. Most of these paths obtain it from forwardingTask, which
 * gives null for a deleted project, so each handles a missing task.
 */
#include "model/TQMProjectInfo.h"

#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMFolder.h"
#include "model/TQMModel.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity.h"
#include "outline-types/DataTypes/ZWPopulation.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMProjectInfo, TQMObject)
VYV_CLASS_OPERATIONS(TQMProjectInfo, TQMProjectInfoClassOperations)

// The setters send the change notices of these keys themselves.
VORN_PROPERTIES(TQMProjectInfo, VORN_PROPERTY(status, &TQMProjectInfo::status, &TQMProjectInfo::setStatus),
                VORN_PROPERTY(folder, &TQMProjectInfo::folder, &TQMProjectInfo::setFolder),
                VORN_PROPERTY(containsSingletonActions, &TQMProjectInfo::containsSingletonActions,
                              &TQMProjectInfo::setContainsSingletonActions),
                VORN_PROPERTY(folderEffectiveActive, &TQMProjectInfo::folderEffectiveActive,
                              &TQMProjectInfo::setFolderEffectiveActive),
                VORN_PROPERTY(lastReviewDate, &TQMProjectInfo::lastReviewDate, &TQMProjectInfo::setLastReviewDate),
                VORN_PROPERTY(nextReviewDate, &TQMProjectInfo::nextReviewDate, &TQMProjectInfo::setNextReviewDate),
                VORN_PROPERTY(reviewRepetitionString, &TQMProjectInfo::reviewRepetitionString,
                              &TQMProjectInfo::setReviewRepetitionString),
                VORN_PROPERTY(reviewRepetitionUnit, &TQMProjectInfo::reviewRepetitionUnit,
                              &TQMProjectInfo::setReviewRepetitionUnit),
                VORN_PROPERTY(reviewRepetitionCount, &TQMProjectInfo::reviewRepetitionCount,
                              &TQMProjectInfo::setReviewRepetitionCount),
                VORN_PROPERTY(reviewRepetitionFixed, &TQMProjectInfo::reviewRepetitionFixed,
                              &TQMProjectInfo::setReviewRepetitionFixed),
                VORN_PROPERTY(projectCompletedPopulation, &TQMProjectInfo::projectCompletedPopulation,
                              &TQMProjectInfo::setProjectCompletedPopulation))

void TQMProjectInfoClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    // The base class adds its names first and this list extends them. Folder-effective activity
    // belongs here although it is also a settable property above.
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
    // Lists the folder among the properties whose change leaves the modification date alone, so
    // moving a project is not treated as an edit of it.
    names->addObject(TQMFolderKey);
}

// Forwarded task keys count as managed too, so callers can treat a project and its task alike. The
// set may be null, and then just the project's own properties count.
bool TQMProjectInfo::hasManagedProperty(NSString* name) {
    if (TQMObject::hasManagedProperty(name))
        return true;
    NSSet* forwarded = TQMForwardedTaskKeySet();
    return name && forwarded && forwarded->containsObject(name);
}

bool TQMProjectInfo::isForwardedTaskKey(NSString* key) {
    // A property of the project's own entity takes precedence over a task key of the same name and
    // is not forwarded. This is stricter than hasManagedProperty, which accepts both kinds.
    if (!key || entity()->propertyNamed(key))
        return false;
    NSSet* forwarded = TQMForwardedTaskKeySet();
    return forwarded && forwarded->containsObject(key);
}

// The state is checked before the relationship is read, so a deleted or invalidated project does
// not touch its task.
TQMTask* TQMProjectInfo::forwardingTask() { return hasBeenDeletedOrInvalidated() ? nullptr : task(); }

// A project info without its task (deleted, or met half-read from another device) answers
// nothing for the task's keys and ignores sets of them.
id TQMProjectInfo::valueForUndefinedKey(NSString* key) {
    // Keys that are not forwarded go to the base class, so a misspelled key is handled there and
    // not silently answered with null.
    if (!isForwardedTaskKey(key))
        return TQMObject::valueForUndefinedKey(key);
    TQMTask* root = forwardingTask();
    return root ? root->valueForKey(key) : nullptr;
}

void TQMProjectInfo::setValue_forUndefinedKey(NSObject* value, NSString* key) {
    if (!isForwardedTaskKey(key)) {
        TQMObject::setValue_forUndefinedKey(value, key);
        return;
    }
    if (TQMTask* root = forwardingTask())
        root->setValue_forKey(value, key);
}

// The note belongs to the root task; a project without one has no note and no note owner.
bool TQMProjectInfo::noteExists() {
    TQMTask* root = forwardingTask();
    return root && root->noteExists();
}

NSObject* TQMProjectInfo::noteOwner() {
    TQMTask* root = forwardingTask();
    return root ? root->noteOwner() : nullptr;
}

// Without a root task the answer is no for every container.
bool TQMProjectInfo::canBeContainedBy(NSObject* container) {
    TQMTask* root = forwardingTask();
    return root && root->canBeContainedBy(container);
}

void TQMProjectInfo::setContainerFromDescription(TQMContainerDescription* description) {
    if (TQMTask* root = forwardingTask())
        root->setContainerFromDescription(description);
}

Ref<NSString> TQMProjectInfo::displayStringForEmptyName() { return TQMLocalizedString(NS("untitled project")); }

// The identifier is that of the root task, so the search runs on the task entity and then steps
// over to the project; the entity name passed in is ignored. A task that is not a project gives
// null.
id TQMProjectInfo::lookupObjectWithPersistentIdentifier_entityName_inContext_error(NSString* identifier, NSString*,
                                                                                   TQMEditingContext* context,
                                                                                   Ref<NSError>* outError) {
    if (!identifier || !context)
        return nullptr;
    id found = context->fetchObjectWithPrimaryKey_entityName_error(identifier, TQMTaskEntityName, outError);
    // The fetch answers the null object for a task that is gone.
    auto* root = cast<TQMTask>(found.get());
    // What is not a task is returned unchanged, so the caller can still tell the null object of a
    // vanished task from a plain miss.
    return root ? id(root->projectInfo()) : found;
}

void TQMProjectInfo::updateTaskLocalTransientHierarchyAttributes() {
    // A fault is skipped before its task is read.
    if (isFault())
        return;
    if (TQMTask* root = task())
        root->updateLocalTransientHierarchyAttributes();
}

void TQMProjectInfo::willUpdate() {
    TQMObject::willUpdate();
    // The base class runs first in any case. When the change does not count as a modification, the
    // task keeps its date.
    if (!shouldChangeDateModified())
        return;
    // An edit of the project also counts as an edit of its root task, which takes its date from
    // the save so that objects saved together can agree.
    if (TQMTask* root = forwardingTask())
        root->takeDateModifiedFromSaveDate();
}
