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
public:
    NSString* urlType() override { return NS("folder"); }
    Ref<NSString> displayStringForEmptyName() override;

    // "active" or "dropped".
    NSString* status();
    // "active" (or none) makes the folder active, any other word drops it.
    void setStatus(NSString* status);
    // A folder is never completed.
    id dateCompleted() { return nullptr; }

    // The subfolders recompute, then every project learns the folder's new state.
    void effectiveActiveChanged() override;
    // The due-soon, overdue and available counts of the active projects and the subfolders, all
    // 0 while the folder is effectively inactive; a changed count marks the parent folder.
    void updateSummaries() override;

    // The members (folders and project infos) that no other member contains; members of other
    // classes are left out.
    static Ref<NSSet> topSectionsForSections(NSObject* sections);
    // The tree object's step, then the root tasks of the loaded projects.
    bool updateContentsTransientHierarchyAttributes() override;
};

class TQMEditingContext;

// Whether the object or one of its ancestors through "parent" is in the set; false for none.
bool TQMObjectOrAncestorIsInSet(NSObject* object, NSSet* set);

// The projects and subfolders of the folder (null: the top level) together, sorted by rank, then
// by date added, after the context's pending changes are processed.
Ref<NSMutableArray> TQMFolderChildrenSortedByRank(TQMEditingContext* context, TQMFolder* folder);
// The same without the object at the top level.
Ref<NSMutableArray> TQMFolderChildrenSortedByRankExcluding(TQMEditingContext* context, TQMFolder* folder,
                                                           NSObject* excluded);
// The folder's projects only, and its subfolders only, sorted the same way.
Ref<NSMutableArray> TQMFolderProjectsSortedByRank(TQMEditingContext* context, TQMFolder* folder);
Ref<NSMutableArray> TQMFolderSubfoldersSortedByRank(TQMEditingContext* context, TQMFolder* folder);

// Moves the object (a project or a folder) to the index among the folder's sections (-1: the end)
// by rank, then into the folder.
void TQMMoveObjectInFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object, NSInteger index);
void TQMMoveObjectToEndOfFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object);
void TQMAddObjectAtEndOfFolder(TQMEditingContext* context, TQMFolder* folder, NSObject* object);
// Gives the listed members of the set ranks after every other member, keeping their order by
// rank among themselves; sorts the list in place.
void TQMMoveObjectsToEndByRank(NSSet* objects, NSMutableArray* moved);
