#pragma once
// The project side of a project's root task (entity "ProjectInfo"): its status, folder, review
// dates and the summaries of its task tree. It answers the task's keys as its own.
#include "model/TQMObject.h"

class NSCalendar;
class NSDate;
class NSNumber;
class TQMContainerDescription;
class TQMEditingContext;
class TQMFolder;
class TQMTask;
class VYVEditingContext;
class ZWPopulation;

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
    // that projects sort and move among a folder's sections by the task's "rank". The project
    // sends no notices of its own for those keys: the root task sends them on its behalf.
    id valueForUndefinedKey(NSString* key) override;
    void setValue_forUndefinedKey(NSObject* value, NSString* key) override;

    // Answered by the root task: its note, and its rules for moves, so that moving a project
    // moves its root task. Nothing when the project is gone.
    bool noteExists();
    NSObject* noteOwner();
    bool canBeContainedBy(NSObject* container);
    void setContainerFromDescription(TQMContainerDescription* description);
    Ref<NSString> displayStringForEmptyName();
    // The project of the task with that identifier: the lookup's own answer when it found
    // nothing, the null object when the task is gone.
    static id lookupObjectWithPersistentIdentifier_entityName_inContext_error(NSString* identifier,
                                                                             NSString* entityName,
                                                                             TQMEditingContext* context,
                                                                             Ref<NSError>* outError);

    // A new project is active, in no folder, and reviewed today.
    void setDefaultAttributeValues() override;

    TQMTask* task();
    TQMFolder* folder();
    NSString* status();
    id containsSingletonActions();
    id folderEffectiveActive();
    id lastReviewDate();
    id nextReviewDate();
    // 1 of 1 when done, else 0 of 1; a population with every member on makes the project done,
    // any other active.
    Ref<ZWPopulation> projectCompletedPopulation();
    void setProjectCompletedPopulation(ZWPopulation* population);
    // Stores the status word when it differs; the root task's completion follows it, and a move
    // between active and any other status asks the whole tree for a summary update.
    void setStatus(NSString* status);
    // "done" completes an open root task now; any other status reopens a completed one, setting
    // the status to "active" unless the change came from the status itself.
    void _updateRootTaskCompletionForProjectStatusChange(bool fromStatusChange);
    // Review: the next review is the start of the day of the first step of the review interval,
    // from the last review (or the task's creation), that passes the start of the given day.
    Ref<NSDate> calculatedNextReviewDate();
    Ref<NSDate> calculatedNextReviewDateAfterDate(NSDate* date);
    // The same in the given calendar, or in the current one when null: making the current
    // calendar costs more than the review.
    Ref<NSDate> calculatedNextReviewDateAfterDate_calendar(NSDate* date, NSCalendar* calendar);
    // The same after the given start of a day, in the given calendar: for callers that check
    // many projects against one day.
    Ref<NSDate> calculatedNextReviewDateAfterStartOfDay_calendar(NSTimeInterval startOfDay, NSCalendar* calendar);
    void setLastReviewDate(NSDate* date);
    // Null stands for the calculated date; any other date moves to the start of its day.
    void setNextReviewDate(NSDate* date);
    // A next review date the user moved by hand stays; one that followed the old interval
    // follows the new one.
    void setReviewRepetitionString(NSString* interval);
    // The same, calculating in the given calendar (the current one when null).
    void setReviewRepetitionString_calendar(NSString* interval, NSCalendar* calendar);
    id reviewRepetitionString();
    [[nodiscard]] bool validateReviewRepetitionString_error(id* value, Ref<NSError>* outError);
    // Validates "reviewRepetitionString" by the rule above.
    [[nodiscard]] bool validateValue_forKey_error(id* value, NSString* key, Ref<NSError>* outError) override;
    // Fields of the review interval, read and rewritten in its text.
    Ref<NSNumber> reviewRepetitionUnit();
    void setReviewRepetitionUnit(NSNumber* unit);
    Ref<NSNumber> reviewRepetitionCount();
    void setReviewRepetitionCount(NSNumber* count);
    Ref<NSNumber> reviewRepetitionFixed();
    void setReviewRepetitionFixed(NSNumber* fixed);


    // A new project info with the review dates, review interval and single-actions flag.
    Ref<TQMProjectInfo> cloneForRepetition();

    static bool isProject(NSObject* object);
    // Turns the project back into an action: the project info goes, and the root task becomes the
    // child of the parent at the index among its rank-sorted children.
    void becomeChildOfTask_atIndex_inChildTasks(TQMTask* parent, NSUInteger index, NSArray* childTasks);
    // Renews the root task's rank path and hierarchical name, as folders ask when they are renamed
    // or moved; nothing for a fault.
    void updateTaskLocalTransientHierarchyAttributes();
    // A new project with its root task, placed at the index among the shown objects of the folder
    // (null: the top level).
    static Ref<TQMProjectInfo> addProjectInFolder_atIndex_amongObjects_editingContext(TQMFolder* folder,
                                                                                      NSUInteger index,
                                                                                      NSArray* shownObjects,
                                                                                      TQMEditingContext* context);
    static Ref<TQMProjectInfo> addProjectAtBeginningOfFolder_editingContext(TQMFolder* folder,
                                                                            TQMEditingContext* context);
    static Ref<TQMProjectInfo> addProjectAtEndOfFolder_editingContext(TQMFolder* folder, TQMEditingContext* context);

    // Single actions: a project that holds them is parallel and has no next task.
    void setContainsSingletonActions(NSNumber* containsSingletonActions);
    void _clearDefaultSingletonProjectIfSelf();
    // Folder: moving asks both folders for a summary update; the project follows the folder's
    // effective state, and a change of that state asks the whole tree for one.
    void setFolder(TQMFolder* folder);
    void folderChanged(TQMFolder* folder);
    void folderEffectiveActiveChanged(NSNumber* effectiveActive);
    void setFolderEffectiveActive(NSNumber* effectiveActive);

    // The summary pass: checks the next task, follows the root task's completion, then renews the
    // minimum due date, start date, next task, counts and blocking from the task tree.
    void updateSummaries() override;
    // Runs the root task's tree update and stores the counts and the next task.
    void assignNextTask();

    // False when gone; else whether the object is the root task.
    bool representsObject(NSObject* object);

    void willSave() override;
    // A change of the project's own that dates it dates its root task.
    void willUpdate() override;
    void prepareForDeletion() override;

private:
    bool isForwardedTaskKey(NSString* key);
    TQMTask* forwardingTask();
};

// A new project info for the task, sharing its primary key, as a transaction that holds the
// project is read.
Ref<TQMProjectInfo> TQMInsertProjectInfoForTask(TQMTask* task, VYVEditingContext* context);
