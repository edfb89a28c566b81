/*
 * Keeps the parent link, the child count and the placement of an object in a tree. Both ways of
 * setting a parent end in parentChanged, which tells the editing context, marks both parents'
 * counts invalid and renews the object's own hierarchy attributes. Counts are lazy: invalidating
 * sets a flag and asks for a summary update, and the recount happens at the next childrenCount or
 * updateSummaries. Since setting the parent by key can close a cycle, the walks up and down guard
 * against coming round again, and updateSummaries clears a parent on a cycle before it counts.
 */
#include "model/TQMTreeObject.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "model/NSArray+TQMExtensions.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMModelKeys.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/VYVEditingContext+TQMExtensions.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMVisitedSet.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMTreeObject, TQMNamedObject)
VYV_CLASS_OPERATIONS(TQMTreeObject, TQMTreeObjectClassOperations)
// A parent set by key (editors, repetition copies) renews the tree as setParent does: without
// it the move would store the key alone, leaving the rank path, the children counts and the
// order of the summary pass behind.
VORN_PROPERTIES(TQMTreeObject, VORN_PROPERTY(parent, &TQMTreeObject::parent, &TQMTreeObject::setParentByKey))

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

// Looks first into the slots already loaded, for task, context and folder, and goes to the object
// database only when none of them gives an answer. A slot that is loaded and empty is an answer
// too: the object stands at the top level.
TQMTreeObject* TQMTreeObject::parent() {
    static const TQMSharedModelProperty parentSlots[] = {{TQMTaskEntityName, TQMParentKey},
                                                         {TQMContextEntityName, TQMParentKey},
                                                         {TQMFolderEntityName, TQMParentKey}};
    for (const TQMSharedModelProperty& slot : parentSlots) {
        NSObject* stored = nullptr;
        if (!TQMReadLoadedSlot(this, slot, &stored))
            continue;
        if (!stored)
            return nullptr;
        // A parent not yet resolved from its key is left to the object database.
        if (auto* loaded = cast<TQMTreeObject>(stored))
            return loaded;
        break;
    }
    id value = VYVObjectGetPrimitiveValueForKey(this, TQMParentKey);
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<TQMTreeObject>(value.get());
}

// Climbs from the parent, so an object is its own descendant only on a cycle. With A under B and B
// under A, the walk from A meets B, then A, and finds it. An object hanging below that cycle meets
// A and B, then A again, and stops with false when asked about itself.
bool TQMTreeObject::isDescendantOfObject(NSObject* object) {
    if (!object)
        return false;
    TQMVisitedSet<TQMTreeObject> seen;
    for (TQMTreeObject* ancestor = parent(); ancestor && seen.insert(ancestor); ancestor = ancestor->parent()) {
        if (ancestor == object)
            return true;
    }
    return false;
}

bool TQMTreeObject::isOnParentCycle() { return isDescendantOfObject(this); }

// The children come from a set, so their order means nothing; callers that need one use the
// rank-sorted lists.
Ref<NSArray> TQMTreeObject::childrenArray() {
    // Most objects are leaves and the tree walks list them many times: they share one empty list.
    static NSArray* const none = make<NSArray>().leakRef();
    auto* children = cast<NSSet>(TQMPrimitiveValue(this, TQMChildrenKey));
    return children && children->count() ? children->allObjects() : Ref<NSArray>(none);
}

bool TQMTreeObject::validateParent_error(id* proposedParent, Ref<NSError>* outError) {
    auto* proposed = proposedParent ? cast<TQMTreeObject>(proposedParent->get()) : nullptr;
    // No parent is valid and puts the object at the top level. The object itself is tested
    // separately because isDescendantOfObject starts one step above it.
    if (!proposed || (proposed != this && !proposed->isDescendantOfObject(this)))
        return true;
    KZFillError(outError, TQMModelErrorDomain, TQMModelErrorInvalidParent,
                {{NSLocalizedDescriptionKey, TQMLocalizedString(TQMModelErrorInvalidParentDescription)},
                 {NSLocalizedRecoverySuggestionErrorKey,
                  TQMLocalizedString(NS("Attempt to make a object into child of one of its descendants."))}});
    return false;
}

bool TQMTreeObject::validateValue_forKey_error(id* value, NSString* key, Ref<NSError>* outError) {
    if (key && key->isEqualToString(TQMParentKey))
        return validateParent_error(value, outError);
    return TQMNamedObject::validateValue_forKey_error(value, key, outError);
}

// Validates before it stores, so a refusal changes nothing. Setting the parent the object already
// has succeeds without any renewal.
bool TQMTreeObject::setParent_error(TQMTreeObject* newParent, Ref<NSError>* outError) {
    id proposed = newParent;
    if (!validateParent_error(&proposed, outError))
        return false;
    Ref<TQMTreeObject> oldParent = parent();
    if (oldParent.get() == newParent)
        return true;
    VYVObjectSetPrimitiveValueIfChanged(this, TQMParentKey, newParent, nullptr);
    parentChanged(oldParent, newParent);
    return true;
}

void TQMTreeObject::setParentByKey(TQMTreeObject* newParent) {
    Ref<TQMTreeObject> oldParent = parent();
    // Renews only when the stored value changed; setting the same parent again costs no recount.
    if (VYVObjectSetPrimitiveValueIfChanged(this, TQMParentKey, newParent, nullptr))
        parentChanged(oldParent, newParent);
}

void TQMTreeObject::parentChanged(TQMTreeObject* oldParent, TQMTreeObject* newParent) {
    // Told first, because the context keeps its answers about cycles until the placement changes,
    // and the renewal further down must not work with one from before the move.
    if (auto* context = cast<TQMEditingContext>(editingContext()))
        context->placementChanged();
    if (oldParent)
        oldParent->invalidateChildCounts();
    if (newParent)
        newParent->invalidateChildCounts();
    updateLocalTransientHierarchyAttributes();
}

void TQMTreeObject::setParent(TQMTreeObject* newParent) {
    Ref<NSError> error;
    if (!setParent_error(newParent, &error))
        NSException::raise(NSInvalidArgumentException, error->localizedDescription());
}

NSObject* TQMTreeObject::rankContainer() { return parent(); }

bool TQMTreeObject::isOnRankContainerCycle() {
    auto* context = cast<TQMEditingContext>(editingContext());
    return context ? context->treeObjectIsOnParentCycle(this) : isOnParentCycle();
}

bool TQMTreeObject::updateContentsTransientHierarchyAttributes() {
    // Stops short of loading anything: for a fault or for children not yet loaded it returns
    // false, and the caller learns that no child was renewed.
    if (isFault() || hasFaultForRelationshipNamed(TQMChildrenKey))
        return false;
    Ref<NSArray> children = childrenArray();
    for (NSObject* child : *children)
        static_cast<TQMTreeObject*>(child)->updateLocalTransientHierarchyAttributes();
    return true;
}

NSUInteger TQMTreeObject::childrenCount() {
    updateChildrenCountsIfNeeded();
    id value = VYVObjectGetPrimitiveValueForKey(this, TQMChildrenCountKey);
    auto* number = cast<NSNumber>(value.get());
    return number ? number->unsignedIntValue() : 0;
}

bool TQMTreeObject::hasChildren() { return childrenCount() > 0; }

void TQMTreeObject::invalidateChildCounts() {
    // A count already invalid has had its summary update asked for. During a recount the call is
    // ignored, so that the values written there do not mark the object invalid again.
    if (_childCountsInvalid || _updatingChildrenCounts)
        return;
    needsSummaryUpdate(NS("children count invalidated"));
    _childCountsInvalid = true;
}

void TQMTreeObject::updateChildrenCountsIfNeeded() {
    if (_childCountsInvalid && !isDeleted())
        _updateChildrenCounts();
}

void TQMTreeObject::_updateChildrenCounts() {
    if (isDeleted())
        return;
    Ref<NSArray> children = childrenArray();
    Ref<NSError> error;
    // Loads the children's faults together, which spares a query for each child; if that fails,
    // the count goes on after a log message.
    if (!fetchFaults_error(editingContext(), children, &error))
        NSLog(NS("Error pre-fetching children faults for %@ to update children counts: %@"), shortDescription(),
              error ? error->localizedDescription() : nullptr);
    // Cleared before the children recount so that a cycle of parents comes back to a valid count
    // instead of recounting for ever.
    _childCountsInvalid = false;
    // Children with invalid counts recount first, so that an override of updateChildrenCounts can
    // build on them.
    for (NSObject* child : *children) {
        auto* treeChild = static_cast<TQMTreeObject*>(child);
        if (shouldIncludeChildInChildrenCount(treeChild))
            treeChild->updateChildrenCountsIfNeeded();
    }
    _updatingChildrenCounts = true;
    updateChildrenCounts();
    _updatingChildrenCounts = false;
}

bool TQMTreeObject::shouldIncludeChildInChildrenCount(TQMTreeObject*) { return true; }

// Counts direct children only, as far as shouldIncludeChildInChildrenCount admits them;
// grandchildren have no part in it.
void TQMTreeObject::updateChildrenCounts() {
    uint32_t count = 0;
    Ref<NSArray> children = childrenArray();
    for (NSObject* child : *children)
        count += shouldIncludeChildInChildrenCount(static_cast<TQMTreeObject*>(child)) ? 1 : 0;
    VYVSetUnsignedIfChanged(this, TQMChildrenCountKey, count, nullptr);
}

void TQMTreeObject::recursiveNeedsSummaryUpdate(NSString* reason) {
    TQMVisitedSet<TQMTreeObject> seen;
    // An explicit stack stands in for recursion, so deep trees do not use up the call stack, and
    // its references keep the objects alive while they wait.
    std::vector<Ref<TQMTreeObject>> pending{this};
    while (!pending.empty()) {
        Ref<TQMTreeObject> object = std::move(pending.back());
        pending.pop_back();
        // A cycle brings back objects already handled; without this test the loop would never end.
        if (!seen.insert(object.get()))
            continue;
        object->needsSummaryUpdate(reason);
        Ref<NSArray> children = object->childrenArray();
        for (NSObject* child : *children)
            pending.push_back(static_cast<TQMTreeObject*>(child));
    }
}

Ref<TQMContainerDescription> TQMTreeObject::parentContainerDescription(id* outObject) {
    if (outObject)
        *outObject = this;
    return TQMContainerDescription::containerDescriptionWithContainer_entityName(parent(), entity()->name());
}

// Gives null without a store or caches, which allObjectsContainedBy_inDataStore turns into an
// empty list. An entity other than these three raises.
TQMQualifiedRelationshipCacheManager* TQMTreeObject::allChildrenRelationshipCacheManagerInDataStore(TQMDataStore* store) {
    TQMDataStoreCaches* caches = store ? store->caches() : nullptr;
    if (!caches)
        return nullptr;
    NSString* entityName = entity()->name();
    if (entityName->isEqualToString(TQMTaskEntityName))
        return caches->allActionsInTaskCacheManager();
    if (entityName->isEqualToString(TQMContextEntityName))
        return caches->allContextCacheManager();
    if (entityName->isEqualToString(TQMFolderEntityName))
        return caches->allFolderCacheManager();
    KZRaiseAbstract(this, "allChildrenRelationshipCacheManagerInDataStore:");
}

TQMQualifiedRelationshipCacheManager* TQMTreeObject::allChildrenRelationshipCacheManager() {
    return allChildrenRelationshipCacheManagerInDataStore(TQMDataStore::dataStoreForManagedObject(this));
}

Ref<NSMutableArray> TQMTreeObject::allObjectsContainedBy_inDataStore(NSObject* container, TQMDataStore* store) {
    TQMQualifiedRelationshipCacheManager* manager = allChildrenRelationshipCacheManagerInDataStore(store);
    if (!manager)
        return NSMutableArray::array();
    return manager->allObjectsForSourceObject_sortedUsingDescriptors(container, TQMRankSortDescriptors());
}

Ref<NSMutableArray> TQMTreeObject::rankSortedPeers() {
    TQMDataStore* store = TQMDataStore::dataStoreForManagedObject(this);
    if (!store || !store->caches())
        return NSMutableArray::array();
    Ref<TQMContainerDescription> description = parentContainerDescription(nullptr);
    return store->caches()->allChildrenForContainerDescriptionSortedByRank(description);
}

// Lists the siblings before the move and inserts at their count, that is, behind the last: with
// three siblings the index is 3. The rank is settled while the object still has its old parent, so
// that setParent renews the rank path with the new rank.
void TQMTreeObject::becomeLastChildOf(TQMTreeObject* newParent) {
    Ref<NSMutableArray> siblings =
        allObjectsContainedBy_inDataStore(newParent, TQMDataStore::dataStoreForManagedObject(this));
    moveObjects_toIndex_inArraySortedByIntegerKey(siblings, NSArray::arrayWithObjects({this}), siblings->count(),
                                                  TQMRankKey);
    setParent(newParent);
}

bool TQMTreeObject::canBeContainedBy(NSObject* container) {
    if (!container)
        return true;
    auto* persistent = cast<VYVObject>(container);
    if (!persistent || persistent->editingContext() != editingContext())
        return false;
    if (persistent == this)
        return false;
    auto* tree = cast<TQMTreeObject>(persistent);
    if (tree && tree->isDescendantOfObject(this))
        return false;
    return persistent->entity() == entity();
}

void TQMTreeObject::setContainerFromDescription(TQMContainerDescription* description) {
    // A null description, or one without a container, gives a null parent and so moves the object
    // to the top level. A container from another context is ignored.
    auto* container = description ? cast<VYVObject>(description->container()) : nullptr;
    if (container && container->editingContext() != editingContext())
        return;
    // A refused parent (the object itself or a descendant) leaves the object where it is.
    Ref<NSError> ignored;
    (void)setParent_error(cast<TQMTreeObject>(container), &ignored);
}

void TQMTreeObject::updateSummaries() {
    auto* context = cast<TQMEditingContext>(editingContext());
    // Clearing one link opens the whole ring. With A under B and B under A, A loses its parent;
    // parentChanged tells the context that its earlier answers no longer hold, so B is then found
    // off the cycle and stays under A.
    if (context ? context->treeObjectIsOnParentCycle(this) : isOnParentCycle()) {
        NSLog(NS("Clearing the parent of %@: its parents form a cycle"), shortDescription());
        Ref<TQMTreeObject> oldParent = parent();
        VYVObjectSetPrimitiveValueIfChanged(this, TQMParentKey, nullptr, nullptr);
        parentChanged(oldParent, nullptr);
    }
    updateChildrenCountsIfNeeded();
    TQMNamedObject::updateSummaries();
}

void TQMTreeObject::setDefaultAttributeValues() {
    TQMNamedObject::setDefaultAttributeValues();
    // The flag is dropped first because invalidateChildCounts returns at once when it is set, and
    // no summary update would then be asked for.
    _childCountsInvalid = false;
    invalidateChildCounts();
}

void TQMTreeObject::prepareForDeletion() {
    TQMNamedObject::prepareForDeletion();
    // The parent has to recount, since it is about to lose this child.
    if (TQMTreeObject* oldParent = parent())
        oldParent->invalidateChildCounts();
}
