#pragma once
// The project side of a project's root task (entity "ProjectInfo"): its status, folder, review
// dates and the summaries of its task tree. It answers the task's keys as its own.
#include "model/TQMObject.h"

class NSDate;
class TQMTask;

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

    // A new project is active, in no folder, and reviewed today.
    void setDefaultAttributeValues() override;

    TQMTask* task();
    NSString* status();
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
    void setLastReviewDate(NSDate* date);
    // Null stands for the calculated date; any other date moves to the start of its day.
    void setNextReviewDate(NSDate* date);
    // A next review date the user moved by hand stays; one that followed the old interval
    // follows the new one.
    void setReviewRepetitionString(NSString* interval);
    [[nodiscard]] bool validateReviewRepetitionString_error(id* value, Ref<NSError>* outError);

    // A new project info with the review dates, review interval and single-actions flag.
    Ref<TQMProjectInfo> cloneForRepetition();

private:
    bool isForwardedTaskKey(NSString* key);
    VYVObject* forwardingTask();
};
