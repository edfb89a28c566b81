#pragma once
// A dated object with a name, a note and a rank among its siblings, and the transient rank path
// and hierarchical name computed from its rank container. Tasks, contexts and folders are named.
#include "model/TQMDatedObject.h"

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
};
