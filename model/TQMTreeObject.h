#pragma once
// A named object in a tree of objects of its own entity ("parent" and "children") that counts
// its children. Tasks, contexts and folders are tree objects.
#include "model/TQMNamedObject.h"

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
};
