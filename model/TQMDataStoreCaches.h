#pragma once
// A store's standing views of the model, each made on its first request and kept until the
// caches go: the relationship-cache managers that the lists read (children of contexts, folders
// and tasks, projects of folders, tasks of contexts) and the live fetches of the inbox, flagged,
// due-soon and overdue actions, the assignable projects and contexts, empty actions, single-action
// projects, active folders and attachments. Used by the thread that owns the editing context.
#include "foundation/Base/TQObject.h"
#include <functional>

#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSet.h"

class Class;
class NSNotification;
class NSPredicate;
class TQMContainerDescription;
class TQMEditingContext;
class TQMLiveFetch;
class TQMProjectInfo;
class TQMQualifiedRelationshipCacheManager;
class TQMPerspectiveWrapper;
class TQMSettingWrapper;
class TQMTaskElapsedDateController;

class TQMDataStoreCaches : public TQObject {
    VORN_DECLARE_CLASS(TQMDataStoreCaches)
public:
    // The class of the live fetches made by default.
    static Class* liveFetchClass();

    // A null class means TQMLiveFetch; any other must derive from it.
    TQMDataStoreCaches(TQMEditingContext* editingContext, Class* liveFetchClass);
    // Invalidates the caches.
    ~TQMDataStoreCaches() override;

    // Invalidates and lets go of every manager and live fetch made, in the order of their
    // accessors, stops observing the separator setting, then lets go of the setting wrapper and
    // the editing context. Runs once.
    void invalidate();
    // Rebuilds the loaded hierarchical names when the separator setting changes.
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

    TQMEditingContext* editingContext() const { return _editingContext; }
    TQMSettingWrapper* settingWrapper() const { return _settingWrapper; }
    TQMPerspectiveWrapper* perspectiveWrapper() const { return _perspectiveWrapper; }

    // Relationship-cache managers, by the source entity and to-many relationship they follow.
    TQMQualifiedRelationshipCacheManager* allFolderCacheManager();
    TQMQualifiedRelationshipCacheManager* allContextCacheManager();
    TQMQualifiedRelationshipCacheManager* activeContextCacheManager();
    TQMQualifiedRelationshipCacheManager* allActionsInTaskCacheManager();
    TQMQualifiedRelationshipCacheManager* folderToAllProjectInfoCacheManager();
    TQMQualifiedRelationshipCacheManager* folderToActiveProjectInfoCacheManager();
    TQMQualifiedRelationshipCacheManager* contextToRemainingTasksInRemainingProjectsCacheManager();
    TQMQualifiedRelationshipCacheManager* contextToAvailableTasksInActiveProjectsCacheManager();
    TQMQualifiedRelationshipCacheManager* contextToAllTasksInAllProjectsCacheManager();

    // Live fetches; the due-soon, overdue and flagged ones are always TQMLiveFetch.
    TQMLiveFetch* inboxTaskFetch();
    TQMLiveFetch* flattenedInboxTaskFetch();
    TQMLiveFetch* assignableContainingProjectTaskFetch();
    TQMLiveFetch* assignableProjectFetch();
    TQMLiveFetch* assignableContextFetch();
    TQMLiveFetch* emptyTasksFetch();
    TQMLiveFetch* activeSingletonProjectsFetch();
    TQMLiveFetch* activeFoldersFetch();
    TQMLiveFetch* attachmentsFetch();
    TQMLiveFetch* dueSoonTaskFetch();
    TQMLiveFetch* overdueTaskFetch();
    TQMLiveFetch* flaggedTaskFetch();

    // The root tasks of the assignable projects.
    Ref<NSSet> assignableProjectTaskSet();
    // The objects of the active-folders fetch.
    Ref<NSSet> activeFoldersSet();

    // The elapsed-date controllers of start dates, due-soon and overdue dates, made on first
    // request; the existing ones without making them.
    TQMTaskElapsedDateController* taskElapsedStartDateController();
    TQMTaskElapsedDateController* taskElapsedDueSoonDateController();
    TQMTaskElapsedDateController* taskElapsedOverdueDateController();
    TQMTaskElapsedDateController* existingTaskElapsedStartDateController() const { return _elapsedDateControllers[0]; }
    TQMTaskElapsedDateController* existingTaskElapsedDueSoonDateController() const { return _elapsedDateControllers[1]; }
    TQMTaskElapsedDateController* existingTaskElapsedOverdueDateController() const { return _elapsedDateControllers[2]; }
    // Starts the three in that order, making them.
    void startTaskElapsedDateControllers();
    // Each that exists resets its timer, or processes its tasks now.
    void resetTaskElapsedDateTimers();
    void processElapsedDateTimers();
    // Observes what the three controllers post (making them); removes those observations.
    void addTaskElapsedDateObserver_selector(NSObject* observer, const std::function<void(NSNotification*)>& selector);
    void removeTaskElapsedDateObserver(NSObject* observer);

    // Whether completed inbox items leave the inbox even when they fail the assignment rule.
    bool processCompletedInboxItems();
    void setProcessCompletedInboxItems(bool process);
    // What an inbox item needs to leave the inbox: 0 a project, 1 a context, 2 both, 3 either.
    NSInteger requiredRelationshipToProcessInboxItem();
    void setRequiredRelationshipToProcessInboxItem(NSInteger relationship);

    // The default project for single actions: an active project of an active folder that holds
    // single actions and whose identifier the setting names. A setting that names none is
    // removed; with creation allowed and the create-on-demand marker in the setting, a new project
    // "Miscellaneous" at the top of the library becomes the default.
    TQMProjectInfo* defaultSingletonProjectCreateIfMissing(bool createIfMissing);
    bool isDefaultSingletonProject(TQMProjectInfo* project);
    // Makes the project hold single actions and names it in the setting; null clears it.
    void setDefaultSingletonProject(TQMProjectInfo* project);

    // Moves processed actions out of the inbox: unless an undo or redo is running, deletes the
    // empty actions outside the inbox when asked, then processes every inbox item.
    void processInboxAndRemoveEmptyTasks(bool removeEmptyTasks);
    // Each item, last to first, that satisfies the assignment rule (or is completed, when
    // completed items are processed) leaves the inbox at the end of its project; one without a
    // project goes into the default project for single actions, when there is one. Empty items
    // are deleted first when asked; items already deleted are skipped.
    void processInboxItems_removeEmptyTasks(NSArray* items, bool removeEmptyTasks);

    // The children of the container, sorted by rank, then by date added: a project's are its
    // root task's (the description is changed to name the task), the top level of tasks is the
    // inbox, a folder's are its projects and subfolders. Other entities have none.
    Ref<NSMutableArray> allChildrenForContainerDescriptionSortedByRank(TQMContainerDescription* description);

private:
    enum Manager : unsigned {
        AllFolders,
        AllContexts,
        ActiveContexts,
        ActionsInTask,
        ProjectsInFolder,
        ActiveProjectsInFolder,
        RemainingTasksOfContext,
        AvailableTasksOfContext,
        AllTasksOfContext,
        ManagerCount
    };
    enum Fetch : unsigned {
        Inbox,
        FlattenedInbox,
        AssignableContainingProjectTasks,
        AssignableProjects,
        AssignableContexts,
        EmptyProjects,
        ActiveSingletonProjects,
        ActiveFolders,
        Attachments,
        DueSoon,
        Overdue,
        Flagged,
        FetchCount
    };

    // Predicates are built only when their manager or live fetch is made; null is none.
    using PredicateMaker = Ref<NSPredicate> (*)();

    TQMQualifiedRelationshipCacheManager* manager(Manager which, NSString* entityName, NSString* relationshipKey,
                                                  PredicateMaker requiredPredicate, NSString* identifierSuffix);
    TQMLiveFetch* fetch(Fetch which, Class* cls, NSString* entityName, PredicateMaker predicate, NSString* identifier);

    Class* _liveFetchClass;
    Ref<TQMEditingContext> _editingContext;
    Ref<TQMSettingWrapper> _settingWrapper;
    Ref<TQMPerspectiveWrapper> _perspectiveWrapper;
    Ref<TQMQualifiedRelationshipCacheManager> _managers[ManagerCount];
    Ref<TQMLiveFetch> _fetches[FetchCount];
    Ref<TQMTaskElapsedDateController> _elapsedDateControllers[3];
    // Made with the first request for the default project, which also starts observing the
    // setting that names it; the field's address tells that observation apart.
    Ref<TQMLiveFetch> _defaultSingletonFetch;
    Ref<NSPredicate> defaultSingletonPredicate();
};
