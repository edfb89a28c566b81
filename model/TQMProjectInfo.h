#pragma once
// The project side of a project's root task (entity "ProjectInfo"): its status, folder, review
// dates and the summaries of its task tree. It answers the task's keys as its own.
#include "model/TQMObject.h"

class TQMProjectInfoClassOperations : public TQMObjectClassOperations {
public:
    // Adds the project's summaries, the copies of its task's state and "nextTask".
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
    // Adds "folder": moving a project to another folder leaves its modification date alone.
    void computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMProjectInfo : public TQMObject {
    VORN_DECLARE_CLASS(TQMProjectInfo)
public:
    // The entity's properties and every forwarded task key.
    bool hasManagedProperty(NSString* name) override;
    // A task key that is not the project's own is read from and written to its root task, so
    // that projects sort and move among a folder's sections by the task's "rank".
    id valueForKey(NSString* key) override;
    void setValue_forKey(NSObject* value, NSString* key) override;

private:
    VYVObject* forwardingTaskForKey(NSString* key);
};
