#pragma once
// A place, person or tool that an action needs (entity "Context"), with its tasks, an optional
// place on the map and the counts of its remaining, available, due-soon and overdue tasks.
#include "model/TQMActiveObject.h"

class ZWPopulation;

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
    Ref<NSString> description() override;

    // "active", "inactive" (on hold: active but allowing no next action) or "dropped".
    NSString* status();
    // Any word other than "inactive" and "dropped" makes the context active.
    void setStatus(NSString* status);
    id allowsNextAction();
    // A change makes every project with an open task of the context choose its next action again.
    void setAllowsNextAction(NSNumber* allows);
    bool prohibitsNextAction();
    // Always 0 of 1: a context is never completed.
    Ref<ZWPopulation> completedPopulation();
    void setProhibitsNextAction(bool prohibits);

    // The subtree recomputes, the projects of the open tasks choose their next actions again,
    // the parent recounts and every task is marked for a summary update.
    void effectiveActiveChanged() override;
    // Marks every ancestor context too; a cycle of parents ends the walk.
    void invalidateChildCounts() override;
    // The remaining, available, due-soon and overdue tasks of the context, plus those of its
    // active child contexts while the context is effectively active.
    void updateChildrenCounts() override;
    NSUInteger totalTaskCount();
    NSUInteger dueSoonTaskCount();
    NSUInteger overdueTaskCount();

private:
    NSUInteger recountedUnsigned(NSString* key);
};
