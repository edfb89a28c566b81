#pragma once
// A place, person or tool that an action needs (entity "Context"), with its tasks, an optional
// place on the map and the counts of its remaining, available, due-soon and overdue tasks.
#include "model/TQMActiveObject.h"

class TQMContextClassOperations : public TQMActiveObjectClassOperations {
public:
    // "active", "inactive", "dropped": a context is never done.
    NSArray* allowedStatuses() override;
    // Adds the task counts.
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
    // Adds "tasks".
    void computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMContext : public TQMActiveObject {
    VORN_DECLARE_CLASS(TQMContext)
public:
    NSString* urlType() override { return NS("context"); }
    Ref<NSString> displayStringForEmptyName() override;
};
