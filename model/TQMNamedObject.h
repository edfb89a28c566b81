#pragma once
// A dated object with a name, a note and a rank among its siblings, and the transient rank path
// and hierarchical name computed from its rank container. Tasks, contexts and folders are named.
#include "model/TQMDatedObject.h"

class TQMIndexPath;

class TQMNamedObjectClassOperations : public TQMObjectClassOperations {
public:
    // Adds the transient "rankPath" and "hierarchicalName".
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
    // Adds "rank": re-ordering siblings leaves their modification dates alone.
    void computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMNamedObject : public TQMDatedObject {
    VORN_DECLARE_CLASS(TQMNamedObject)
public:
    // The entity's properties and "noteXMLElement".
    bool hasManagedProperty(NSString* name) override;

    id name();
    // Stores only a different value, then renews the hierarchy attributes.
    void setName(NSString* name);
    id rank();
    // Stores only a different value, then rankChanged.
    void setRank(NSNumber* rank);
    id rankPath();
    void setRankPath(TQMIndexPath* rankPath);
    id hierarchicalName();
    void setHierarchicalName(NSString* hierarchicalName);

    // The object among whose children this one is ranked; each named class answers its own.
    virtual NSObject* rankContainer();
    // The placeholder shown for an empty name.
    virtual Ref<NSString> displayStringForEmptyName();
    // The names of the rank containers and the object joined by the separator setting.
    virtual Ref<NSString> computedHierarchicalName();
    Ref<NSString> name_orDisplayStringForEmptyName();
    // The ranks from the top container down, each as rank + 2^31 so that signed ranks order as
    // unsigned indexes.
    Ref<TQMIndexPath> _computeRankPath();
    // False for a fault; else renews "rankPath" and "hierarchicalName".
    virtual bool updateLocalTransientHierarchyAttributes();
    // Renews what is below the object in memory; false when there is nothing loaded to renew.
    virtual bool updateContentsTransientHierarchyAttributes();
    virtual void rankChanged();
    NSComparisonResult compareByHierarchicalName(TQMNamedObject* other);
    // "<Class:address - key 'name'>", with "DELETED OR INVALIDATED" or "FAULT" for the name.
    Ref<NSString> shortDescription() override;

    // The chain of rank containers above the object, nearest first, ending at a repeated object
    // so that a cycle of containers left by two devices' moves cannot trap the walk.
    Ref<NSArray> rankContainerChain();

    void setDefaultAttributeValues() override;
    void awakeFromFetch() override;
    void awakeFromUnarchive() override;
    void willSave() override;
    // Re-ordering children counts as a change of their container.
    void willUpdate() override;
};
