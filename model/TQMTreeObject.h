#pragma once
// A named object in a tree of objects of its own entity ("parent" and "children") that counts
// its children. Tasks, contexts and folders are tree objects.
//
// Two devices can each move one object under the other; once both moves meet, the parents form
// a cycle. Walks up stop at a repeated object, walks down never revisit one, and the next summary
// update of an object on a cycle clears its parent so that the save rules place it again.
#include "model/TQMNamedObject.h"

class TQMContainerDescription;
class TQMDataStore;
class TQMQualifiedRelationshipCacheManager;

inline constexpr NSString* TQMModelErrorInvalidParentDescription = NS("Parent not valid.");

class TQMTreeObjectClassOperations : public TQMNamedObjectClassOperations {
public:
    // Adds "childrenCount".
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
    // Adds "parent" and removes "children": moving an object leaves its own modification date
    // alone, while gaining or losing a child changes the container's.
    void computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMTreeObject : public TQMNamedObject {
    VORN_DECLARE_CLASS(TQMTreeObject)
public:
    TQMTreeObject* parent();
    // Refuses the object itself and its descendants (code 1); stores, recounts and renews.
    [[nodiscard]] virtual bool setParent_error(TQMTreeObject* parent, Ref<NSError>* outError);
    // Raises NSInvalidArgumentException with the refusal's description.
    void setParent(TQMTreeObject* parent);
    // The setter of "parent" by key: stores what it is given, refusing nothing (a cycle of
    // parents is broken by the next summary pass), and renews as setParent_error does.
    void setParentByKey(TQMTreeObject* parent);
    [[nodiscard]] bool validateParent_error(id* proposedParent, Ref<NSError>* outError);
    // "parent" is validated by validateParent_error.
    [[nodiscard]] bool validateValue_forKey_error(id* value, NSString* key, Ref<NSError>* outError) override;
    // Whether the object is found walking up from the receiver's parent.
    bool isDescendantOfObject(NSObject* object);
    // The children, loading them; empty for none.
    Ref<NSArray> childrenArray();
    // Whether walking up from the parent comes back to the receiver.
    bool isOnParentCycle();

    NSObject* rankContainer() override;
    // A parent cycle, as the editing context's walk finds it (kept until the placement changes).
    bool isOnRankContainerCycle() override;
    bool updateContentsTransientHierarchyAttributes() override;

    NSUInteger childrenCount();
    bool hasChildren();
    virtual void invalidateChildCounts();
    bool childCountsAreInvalid() const { return _childCountsInvalid; }
    void updateChildrenCountsIfNeeded();
    virtual bool shouldIncludeChildInChildrenCount(TQMTreeObject* child);
    virtual void updateChildrenCounts();
    // The name, indented under a parent; a project's root task indents under its folder.
    Ref<NSString> indentedName();
    // Asks a summary update of the object and every descendant.
    void recursiveNeedsSummaryUpdate(NSString* reason);

    // The parent and the object's own entity; the out-object receives what stands among the
    // peers (the receiver).
    virtual Ref<TQMContainerDescription> parentContainerDescription(id* outObject);
    // The children of the parent container description, sorted by rank.
    Ref<NSMutableArray> rankSortedPeers();
    // The manager of the store's caches that holds the children of objects of this entity:
    // actions in a task, subcontexts, subfolders.
    TQMQualifiedRelationshipCacheManager* allChildrenRelationshipCacheManagerInDataStore(TQMDataStore* store);
    TQMQualifiedRelationshipCacheManager* allChildrenRelationshipCacheManager();
    // The manager's objects for the container, sorted by rank, then by date added.
    Ref<NSMutableArray> allObjectsContainedBy_inDataStore(NSObject* container, TQMDataStore* store);
    // Gives the object a rank after the new parent's last child, then the parent.
    void becomeLastChildOf(TQMTreeObject* parent);

    // True for none; false for another context's container, for the object itself and for its
    // descendants (a move into its own subtree changes nothing); else the same entity.
    virtual bool canBeContainedBy(NSObject* container);
    virtual void setContainerFromDescription(TQMContainerDescription* description);

    void updateSummaries() override;
    void setDefaultAttributeValues() override;
    void prepareForDeletion() override;

protected:
    // After the stored parent changed, by whatever way: recounts both parents' children and
    // renews the object's rank path, so that the summary pass adds it up before its parent.
    virtual void parentChanged(TQMTreeObject* oldParent, TQMTreeObject* newParent);

private:
    void _updateChildrenCounts();

    bool _childCountsInvalid = false;
    bool _updatingChildrenCounts = false;
};
