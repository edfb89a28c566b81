#include "model/TQMFolder.h"

#include <algorithm>

#include "model/NSArray+TQMExtensions.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMModelKeys.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMFolder, TQMActiveObject)

Ref<NSString> TQMFolder::displayStringForEmptyName() { return TQMLocalizedString(NS("untitled folder")); }

bool TQMFolder::updateContentsTransientHierarchyAttributes() {
    if (!TQMActiveObject::updateContentsTransientHierarchyAttributes() || hasFaultForRelationshipNamed(TQMProjectInfosKey))
        return false;
    id value = valueForKey(TQMProjectInfosKey);
    Ref<NSArray> projects = value ? cast<NSSet>(value.get())->allObjects() : NSArray::array();
    for (NSObject* project : *projects) {
        id task = project->valueForKey(TQMTaskKey);
        if (auto* root = cast<TQMNamedObject>(task.get()))
            root->updateLocalTransientHierarchyAttributes();
    }
    return true;
}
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

namespace {

Ref<NSMutableArray> childrenFrom(TQMEditingContext* context, TQMFolder* folder, bool projects, bool subfolders) {
    Ref<NSMutableArray> children = NSMutableArray::array();
    TQMDataStore* store = TQMDataStore::dataStoreForEditingContext(context);
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (!caches)
        return children;
    if (projects) {
        Ref<NSSet> found = caches->folderToAllProjectInfoCacheManager()->allObjectsForSourceObject(folder);
        children->addObjectsFromArray(found->allObjects());
    }
    if (subfolders) {
        Ref<NSSet> found = caches->allFolderCacheManager()->allObjectsForSourceObject(folder);
        children->addObjectsFromArray(found->allObjects());
    }
    children->sortUsingDescriptors(TQMRankSortDescriptors());
    return children;
}

}  // namespace

Ref<NSMutableArray> TQMFolderChildrenSortedByRank(TQMEditingContext* context, TQMFolder* folder) {
    if (context && context->hasUnprocessedChanges())
        context->processPendingChanges();
    return childrenFrom(context, folder, true, true);
}

Ref<NSMutableArray> TQMFolderChildrenSortedByRankExcluding(TQMEditingContext* context, TQMFolder* folder,
                                                           NSObject* excluded) {
    Ref<NSMutableArray> children = TQMFolderChildrenSortedByRank(context, folder);
    if (!folder && excluded)
        children->removeObjectIdenticalTo(excluded);
    return children;
}

Ref<NSMutableArray> TQMFolderProjectsSortedByRank(TQMEditingContext* context, TQMFolder* folder) {
    return childrenFrom(context, folder, true, false);
}

Ref<NSMutableArray> TQMFolderSubfoldersSortedByRank(TQMEditingContext* context, TQMFolder* folder) {
    return childrenFrom(context, folder, false, true);
}

void TQMMoveObjectInFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object, NSInteger index) {
    if (!object)
        return;
    Ref<NSMutableArray> sections = TQMFolderChildrenSortedByRank(context, folder);
    if (!folder)
        sections->removeObjectIdenticalTo(object);
    NSUInteger destination = index < 0 ? sections->count() : std::min(static_cast<NSUInteger>(index), sections->count());
    moveObjects_toIndex_inArraySortedByIntegerKey(sections, NSArray::arrayWithObjects({object}), destination, TQMRankKey);
    if (auto* subfolder = cast<TQMFolder>(object)) {
        Ref<TQMContainerDescription> description = TQMContainerDescription::containerDescriptionWithContainer_entityName(
            folder, folder ? TQMFolderEntityName : nullptr);
        subfolder->setContainerFromDescription(description);
    } else {
        object->setValue_forKey(folder, TQMFolderKey);
    }
}

void TQMMoveObjectToEndOfFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object) {
    TQMMoveObjectInFolder(context, folder, object, -1);
}

void TQMAddObjectAtEndOfFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object) {
    TQMMoveObjectInFolder(context, folder, object, -1);
}

void TQMMoveObjectsToEndByRank(NSSet* objects, NSMutableArray* moved) {
    if (!objects || !moved)
        return;
    Ref<NSMutableArray> others = NSMutableArray::array();
    Ref<NSArray> members = objects->allObjects();
    for (NSObject* member : *members)
        if (moved->indexOfObjectIdenticalTo(member) == NSUInteger(NSNotFound))
            others->addObject(member);
    others->sortUsingDescriptors(TQMRankSortDescriptors());
    moved->sortUsingDescriptors(TQMRankSortDescriptors());
    moveObjects_toIndex_inArraySortedByIntegerKey(others, moved, others->count(), TQMRankKey);
}
