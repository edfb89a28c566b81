// Moving processed actions out of the inbox and deleting empty actions.
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"

namespace {

// The numbers must match the order of the rule names in the settings code, which turns a stored
// name into its position.
enum RequiredRelationship : NSInteger { Project = 0, Context = 1, ProjectAndContext = 2, EitherProjectOrContext = 3 };

// The default case carries rule 0 and any unknown number. An item with a context but no parent
// passes rules 1 and 3 and fails 0 and 2.
bool satisfiesRule(NSInteger rule, bool hasParent, bool hasContext) {
    switch (rule) {
    case Context:
        return hasContext;
    case ProjectAndContext:
        return hasParent && hasContext;
    case EitherProjectOrContext:
        return hasParent || hasContext;
    default:
        return hasParent;
    }
}

}  // namespace

void TQMDataStoreCaches::processInboxAndRemoveEmptyTasks(bool removeEmptyTasks) {
    if (!_editingContext)
        return;
    // Undoing a move out of the inbox must not be redone at once.
    if (NSUndoManager* undo = _editingContext->undoManager(); undo && (undo->isUndoing() || undo->isRedoing()))
        return;
    // Brings the fetches up to date with edits made just now before they are read.
    _editingContext->processPendingChanges();
    if (removeEmptyTasks) {
        NSSet* empty = emptyTasksFetch()->objects();
        // A copy of the set is walked, because deleting tasks changes what the live fetch holds.
        Ref<NSArray> emptyTasks = empty ? empty->allObjects() : NSArray::array();
        for (NSObject* object : *emptyTasks)
            if (auto* task = cast<TQMTask>(object))
                task->recursiveDeleteIfEmpty();
    }
    // Read after the deletions. The empty-task fetch leaves out inbox items, so empty ones among
    // these are dealt with in the next method.
    NSSet* inbox = inboxTaskFetch()->objects();
    Ref<NSArray> items = inbox ? inbox->allObjects() : NSArray::array();
    if (items->count() > 0)
        processInboxItems_removeEmptyTasks(items, removeEmptyTasks);
}

void TQMDataStoreCaches::processInboxItems_removeEmptyTasks(NSArray* items, bool removeEmptyTasks) {
    if (!_editingContext || !items)
        return;
    bool processCompleted = processCompletedInboxItems();
    NSInteger rule = requiredRelationshipToProcessInboxItem();
    // The default project is looked up at most once, when the first item without a parent needs
    // it. The lookup may make a project, so it is not done for a run that has no use for one.
    bool lookedUpDefaultProject = false;
    Ref<TQMTask> defaultProjectTask;
    // The moved items of each new parent, parents in the order they were first met.
    std::vector<std::pair<Ref<TQMTask>, Ref<NSMutableArray>>> movedByParent;
    std::unordered_map<TQMTask*, NSMutableArray*> listOfParent;

    for (NSUInteger index = items->count(); index-- > 0;) {
        Ref<TQMTask> item = cast<TQMTask>(items->objectAtIndex(index));
        // An earlier item's subtree may have taken this one with it.
        if (!item || item->hasBeenDeletedOrInvalidated())
            continue;
        if (removeEmptyTasks && item->recursiveDeleteIfEmpty())
            continue;
        // The context is taken from the parent before the rule is checked, so an item under a
        // parent with a context can pass the context rule without one of its own.
        bool completed = item->valueForKey(TQMDateCompletedKey) != nullptr;
        Ref<TQMTask> parent = cast<TQMTask>(item->parent());
        if (parent)
            item->recursivelyTakeContextFromParentIfMissing();
        bool hasContext = item->valueForKey(TQMContextKey) != nullptr;
        // A completed item skips the rule when the setting allows completed items to be processed;
        // an open item must satisfy it.
        if (!(processCompleted && completed) && !satisfiesRule(rule, parent != nullptr, hasContext))
            continue;
        if (!parent) {
            if (!lookedUpDefaultProject) {
                lookedUpDefaultProject = true;
                if (TQMProjectInfo* project = defaultSingletonProjectCreateIfMissing(true))
                    defaultProjectTask = project->task();
            }
            // Without a default project, or when the new parent is refused, the item stays in the
            // inbox unchanged.
            if (!defaultProjectTask || !item->setParent_error(defaultProjectTask, nullptr))
                continue;
            parent = defaultProjectTask;
        }
        // The map finds a parent's list quickly, while the vector owns parents and lists and keeps
        // their order. The map's plain pointers stay good when the vector grows, because they
        // point to the objects and not to the vector's elements.
        auto [found, added] = listOfParent.try_emplace(parent.get(), nullptr);
        if (added) {
            movedByParent.emplace_back(parent, NSMutableArray::array());
            found->second = movedByParent.back().second;
        }
        found->second->addObject(item);
        item->setInInbox(NSNumber::numberWithBool(false));
    }

    for (const auto& [parent, moved] : movedByParent) {
        // Ranking waits until the items have been sorted by parent, so each parent's children are
        // fetched once however many items it received.
        Ref<NSSet> children = allActionsInTaskCacheManager()->allObjectsForSourceObject(parent);
        TQMMoveObjectsToEndByRank(children, moved);
    }
    _editingContext->processPendingChanges();
}
