#pragma once
// An action, a project's root task or an inbox item (entity "Task").
#include "model/TQMTreeObject.h"

class TQMProjectInfo;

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
};
