#pragma once
// A tree object that can be switched off ("active") and is effectively active only when it and
// all its ancestors are. Contexts and folders are active objects.
#include "model/TQMTreeObject.h"

class TQMActiveObjectClassOperations : public TQMTreeObjectClassOperations {
public:
    // Adds "effectiveActive".
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMActiveObject : public TQMTreeObject {
    VORN_DECLARE_CLASS(TQMActiveObject)
public:
    // The named object's keys and "status".
    bool hasManagedProperty(NSString* name) override;
};
