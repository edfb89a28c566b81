/*
 * Gives the editors access to the open database by asking the application controller anew on each
 * call, so nothing is cached here. The action helpers build on this: the sorted list comes from
 * the caches, and placing an action last uses that list for its position.
 */
#include "app/Classes/Editors/EditorModelAccess.h"

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSUndoManager.h"

namespace {

AppController* application() { return cast<AppController>(AppController_Common::appController()); }

}  // namespace

TQMDataStoreCaches* EditorDataStoreCaches() { return application() ? application()->caches() : nullptr; }

TQMEditingContext* EditorEditingContext() { return application() ? application()->editingContext() : nullptr; }

NSUndoManager* EditorUndoManager() { return AppController::sharedUndoManager(); }

// The undo manager is used without a null check, so it must exist by now.
void EditorSetUndoActionName(NSString* englishName) {
    EditorUndoManager()->setActionName(EditorLocalizedString(englishName).get());
}

// Without caches or a task the result is an empty array, not null, so callers can count it
// directly.
Ref<NSArray> EditorSortedActionsOfTask(TQMTask* task) {
    TQMDataStoreCaches* caches = EditorDataStoreCaches();
    if (!caches || !task)
        return NSArray::array();
    return caches->allActionsInTaskCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
        task, TQMRankSortDescriptors());
}

void EditorMakeLastActionOfTask(TQMTask* action, TQMTask* parent) {
    Ref<NSArray> actions = EditorSortedActionsOfTask(parent);
    // With three actions at indexes 0 to 2, the count of 3 is the place after the last.
    action->becomeChildOfTask_atIndex_inChildTasks(parent, actions->count(), actions.get());
}
