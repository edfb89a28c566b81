#pragma once
// An action, a project's root task or an inbox item (entity "Task").
#include "model/TQMTreeObject.h"

class NSDate;
class NSNumber;
class NSIndexSet;
class TQMContext;
class TQMFolder;
class TQMProjectInfo;
class TQTimeSpan;
class VYVEditingContext;
class ZWPopulation;
struct TQMTaskBottomUpSummaries;
struct TQMTaskNextTaskState;
struct TQMTaskTreeUpdateContext;
struct TQMTaskTreeUpdateResult;

// Posted on the default centre when a task goes from open to completed; the object is the task's
// editing context and the user information holds the task under TQMTaskCompletedTaskKey.
inline constexpr NSString* TQMTaskCompletedNotification = NS("TQMTaskCompletedNotification");
inline constexpr NSString* TQMTaskCompletedTaskKey = NS("Task");

class TQMTaskClassOperations : public TQMTreeObjectClassOperations {
public:
    // Adds the task's derived state: its containing and next-task projects, child counts, tree
    // summaries, availability and effective dates.
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMTask : public TQMTreeObject {
    VORN_DECLARE_CLASS(TQMTask)
public:
    // The object is a task in or under the inbox.
    static bool inInbox(NSObject* object);
    // The object is a task outside the inbox and not the root task of a single-actions project.
    static bool isAction(NSObject* object);

    TQMProjectInfo* projectInfo();
    bool ownInInbox();

    NSString* urlType() override { return NS("task"); }
    // Nothing for an inbox item, else the parent, else (a project's root task) the project's
    // folder.
    NSObject* rankContainer() override;
    // The folders' names and the project's own for a project's root task; empty for others.
    Ref<NSString> computedHierarchicalName() override;
    Ref<NSString> displayStringForEmptyName() override;

    // The effective flag is the task's own, else its parent's. With onlyIfNeeded the walk down
    // stops where nothing changed; without, the whole subtree is visited.
    void _updateEffectiveFlaggedIfNeeded(bool onlyIfNeeded);

    // No name, context, note, counted children or attachments: deleting it loses nothing.
    bool isSafeToDelete();
    // Children first (over a copy, skipping any already deleted), then the task when it is safe
    // to delete; true when the task was deleted.
    bool recursiveDeleteIfEmpty();

    // Completion. A completed action completes its open children with its date; reopening
    // reopens every ancestor (not from an inbox item); a project's root task carries its
    // project's status when updateProjectState is true. Completing a repeating task outside a
    // completed parent leaves an open copy, with shifted dates, right after it.
    void setDateCompleted_updateProjectState(NSDate* date, bool updateProjectState);
    void setDateCompleted(NSDate* date) { setDateCompleted_updateProjectState(date, true); }
    bool completed();
    // 1 of 1 when completed, else 0 of 1; a population with every member on completes the task
    // now, any other reopens it.
    Ref<ZWPopulation> completedPopulation();
    void setCompletedPopulation(ZWPopulation* population);
    void _setDateCompletedIfNotYetCompleted(NSDate* date);
    void _completeWithDateIfAllChildrenCompleted(NSDate* date);

    // Repetition.
    bool repeats();
    void setRepeats(bool repeats);
    int32_t repetitionMethod();
    void setRepetitionMethod(int32_t method);
    // Fields of the rule, read and rewritten in its text; the first weekday follows the user's
    // setting and refuses every change.
    Ref<NSNumber> repetitionUnit();
    void setRepetitionUnit(NSNumber* unit);
    Ref<NSNumber> repetitionInterval();
    void setRepetitionInterval(NSNumber* interval);
    Ref<NSNumber> repetitionFirstWeekday();
    void setRepetitionFirstWeekday(NSNumber* weekday);
    Ref<NSIndexSet> repetitionDaysOfWeek();
    void setRepetitionDaysOfWeek(NSIndexSet* weekdays);
    // The date the next occurrence counts from: the due date, the start date or the completion
    // date, by the method; null for no repetition.
    Ref<NSDate> previousDateForRepetitionMethod_givenCompletionDate(int32_t method, NSDate* completionDate);
    // The dates the next occurrence would get if the task were completed now.
    Ref<NSDate> nextStartDate();
    Ref<NSDate> nextDueDate();
    // Seconds from the date the next occurrence counts from to the next occurrence; 0 for none.
    NSTimeInterval _deltaForNextRepetitionGivenCompletionDate(NSDate* completionDate);
    void _adjustDatesForNextRepetition(NSDate* completionDate);
    // Shifts the start and due dates of the whole subtree.
    void _adjustDatesByDelta(NSTimeInterval delta);
    // An open copy of the task and its subtree in the same context.
    Ref<TQMTask> cloneForRepetition();
    [[nodiscard]] bool validateRepetitionString_error(id* value, Ref<NSError>* outError);
    // Validates the older repetition string ("repetitionString") by the rule above, then the
    // tree object's keys.
    [[nodiscard]] bool validateValue_forKey_error(id* value, NSString* key, Ref<NSError>* outError) override;

    // Dates, flag and estimate, each asking a summary update of what contains the task. These
    // setters, "sequential" and "context" are also the key-value setters of their keys.
    id dateToStart();
    id dateDue();
    id estimatedMinutes();
    id sequential();
    TQMContext* context();
    void setDateToStart(NSDate* date);
    void setDateDue(NSDate* date);
    id flagged();
    // Also the key-value setter of "flagged": renews the effective flag of the subtree.
    void setFlagged(NSNumber* flagged);
    void setEstimatedMinutes(NSNumber* minutes);
    // Whole minutes, rounded up and clamped to the 32-bit range; null clears the estimate.
    void setEstimatedTimeSpan(TQTimeSpan* span);
    // 0 not flagged, 1 flagged itself, 2 under a flagged ancestor.
    int32_t flaggedEffectiveBooleanState();
    void setFlaggedEffectiveBooleanState(int32_t state);
    void _containingProjectOrContainingInboxItemNeedsSummaryUpdate(NSString* reason);

    // The project info of the nearest project root at or above the task; null for none.
    TQMProjectInfo* containingProjectInfoByWalkingUp();
    // The topmost inbox item at or above the task; null outside the inbox.
    TQMTask* containingInboxItem();

    // Availability. The tree update of a project's root task or of an inbox item renews the
    // derived state of its whole tree and answers the next task and the counts.
    TQMTaskTreeUpdateResult _updateTaskTree();
    void updateInbox();
    void _updateEffectiveDatesFromAncestorDateToStart_dateDue_now_context(NSDate* ancestorStart, NSDate* ancestorDue,
                                                                         NSDate* now, TQMTaskTreeUpdateContext& context);
    void _updateEffectiveDatesOfOneTask(NSDate* effectiveStart, NSDate* effectiveDue, NSDate* now,
                                        TQMTaskTreeUpdateContext& context);
    TQMTaskNextTaskState _updateNextTask_currentDate(TQMTaskNextTaskState state, NSDate* now);
    void _recursivelyClearBlocked();
    void _recursivelySetBlocked_remainingCounter(NSDate* now, uint32_t* remainingCounter);
    TQMTaskBottomUpSummaries _calculateBottomUpSummaries();
    // The earliest due date of the tree, leaving out completed tasks and inbox items with their
    // subtrees.
    Ref<NSDate> recursiveMinimumDueDate();

    // Child counts over the children that are not inbox items.
    bool shouldIncludeChildInChildrenCount(TQMTreeObject* child) override;
    void updateChildrenCounts() override;
    uint32_t childrenCountAvailable();
    uint32_t childrenCountCompleted();
    bool hasCompletedDescendant();
    bool hasFlaggedTaskInTree();
    id minimumEstimateInTree();
    id maximumEstimateInTree();
    bool hasUnestimatedLeafTaskInTree();

    // Setters of inputs and derived values that tell the counts and summaries concerned; each
    // acts only on a change.
    void setBlocked(bool blocked);
    void setBlockedByFutureStartDate(bool blocked);
    void setChildrenCountAvailable(uint32_t count);
    void setEffectiveContainingProjectInfoActive(bool active);
    void setEffectiveContainingProjectInfoRemaining(bool remaining);
    void setSequential(NSNumber* sequential);
    void setContext(TQMContext* context);

    void updateSummaries() override;

    // Creation, places and moves. A task is an inbox item ("inInbox", or below one), a project's
    // root task (a project info, no parent) or an action below a root task; the moves keep the
    // three apart, and the fix-ups before each save send a task that is none of them to the inbox.

    // A new inbox item, after every other inbox item when moveToEnd is true and the context has a
    // store.
    static Ref<TQMTask> createInboxInEditingContext_movingToEndOfInbox(VYVEditingContext* context, bool moveToEnd);
    static Ref<TQMTask> createInboxInEditingContext(VYVEditingContext* context);
    // A new task under an action or a task in the inbox (a project info stands for its root
    // task); null for any other parent.
    static Ref<TQMTask> createActionInParent_editingContext(NSObject* parent, VYVEditingContext* context);

    // The first project info walking up; with respectInbox the walk ends with null at an inbox
    // item.
    TQMProjectInfo* containingProjectRespectingInbox(bool respectInbox);
    TQMProjectInfo* containingProject();
    TQMTask* containingProjectTask();
    // Moves the task to the end of the project's root task, or to the inbox for null.
    void setContainingProjectTask(TQMTask* task);
    // The root task of the project above the task, even from inside the inbox.
    TQMTask* assignedProjectTask();
    void setAssignedProjectTask(TQMTask* task);
    // An inbox item stands at the top of the inbox, a project's root task in its folder (out: the
    // project info), any other task in its parent.
    Ref<TQMContainerDescription> parentContainerDescription(id* outObject) override;
    // Leaves a project's root task alone.
    void becomeChildOfTask_atIndex_inChildTasks(TQMTask* parent, NSUInteger index, NSArray* childTasks);
    Ref<TQMProjectInfo> becomeProjectInFolder_atIndex_amongSections(TQMFolder* folder, NSUInteger index,
                                                                    NSArray* sections);
    // Also tells both parents' projects, gives a new task its parent's context, takes it out of
    // the inbox when it moves under an inbox item, reopens a completed parent, and renews the
    // containing project and the effective flag.
    [[nodiscard]] bool setParent_error(TQMTreeObject* parent, Ref<NSError>* outError) override;
    // Tasks, project infos, folders and contexts of the same context, but never the task itself
    // or what lies below it.
    bool canBeContainedBy(NSObject* container) override;
    // A project info stands for its root task; a task or the inbox makes the task an action or
    // an inbox item again (no longer a project); a folder makes it a project there; a context
    // changes only the context.
    void setContainerFromDescription(TQMContainerDescription* description) override;
    bool representsObject(NSObject* object);

    void recursivelyTakeContextFromParentIfMissing();
    // The parent's context name for an inbox item with a parent; else null.
    Ref<NSString> defaultNameForKey(NSString* key);
    void setInInbox(NSNumber* inInbox);
    void setProjectInfo(TQMProjectInfo* projectInfo);
    TQMProjectInfo* storedContainingProjectInfo();
    void setContainingProjectInfo(TQMProjectInfo* projectInfo);
    void _parentMovedToProject(TQMProjectInfo* projectInfo);
    TQMProjectInfo* _updateContainingProject();
    void _recursiveSetContainingProjectContainsSingletons();
    void _recursiveSetContainingProjectContainsSingletons(NSNumber* containsSingletons);
    void disassociateFromProject();
    // The children first, then the task.
    void recursivelyDisassociateFromProject();

    void rankChanged() override;
    void setDefaultAttributeValues() override;
    void willSave() override;
    void willInsert() override;
    void willUpdate() override;
    bool shouldChangeDateModified() override;
    void prepareForDeletion() override;
    void awakeFromUnarchive() override;
    // Changes of the task keys a project answers as its own are announced on the project too.
    void willChangeValueForKey(NSString* key) override;
    void didChangeValueForKey(NSString* key) override;

private:
    void takeProjectDateModifiedFromSaveDate();
    // The project info when the key is one it answers for its root task.
    TQMProjectInfo* projectAnsweringKey(NSString* key);
    Ref<NSDate> _nextDateForKey_assignIfMissing(NSString* key, bool assignIfMissing);
    void storeDateRequestingSummary(NSString* key, NSDate* date);
};
