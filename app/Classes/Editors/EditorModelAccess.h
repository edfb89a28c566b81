#pragma once
// What the editors and pickers need of the open database, through the application delegate:
// its editing context, caches and undo manager, and the placing of an action as the last
// action of another task.
#include "platform/Foundation/Ref.h"

class NSArray;
class NSString;
class NSUndoManager;
class TQMDataStoreCaches;
class TQMEditingContext;
class TQMTask;

// Null while no database is open.
TQMDataStoreCaches* EditorDataStoreCaches();
TQMEditingContext* EditorEditingContext();
NSUndoManager* EditorUndoManager();
// Names the current undo step with the localized text.
void EditorSetUndoActionName(NSString* englishName);
// The task's actions in rank order.
Ref<NSArray> EditorSortedActionsOfTask(TQMTask* task);
// Moves the action to the end of the parent's actions.
void EditorMakeLastActionOfTask(TQMTask* action, TQMTask* parent);
