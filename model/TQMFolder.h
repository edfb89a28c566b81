#pragma once
// A folder of projects and folders (entity "Folder"), with the counts of the due-soon, overdue
// and available tasks of its active projects.
#include "model/TQMActiveObject.h"

class TQMFolderClassOperations : public TQMActiveObjectClassOperations {
public:
    // "active", "dropped".
    NSArray* allowedStatuses() override;
    // Adds the task counts.
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
    // Removes "projectInfos": gaining or losing a project changes the folder's modification date.
    void computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMFolder : public TQMActiveObject {
    VORN_DECLARE_CLASS(TQMFolder)
};
