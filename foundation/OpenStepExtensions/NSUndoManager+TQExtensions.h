#pragma once
// NSUndoManager(TQExtensions): a test for undoing or redoing, naming an action only inside a
// group, an undo that sets a value by key, and a trace of every registration, group, undo and
// redo for debugging. The trace is off (options 0) unless something switches it on; while off
// the undo manager behaves exactly as without it. Undo managers and the trace belong to the
// main thread.
#include "platform/Foundation/NSUndoManager.h"

enum TQUndoLoggingOptions : NSUInteger {
    // Each trace line to the standard error stream.
    TQUndoLogToStandardError = 1,
    // Each undo manager's trace lines kept in a buffer that can be read and cleared.
    TQUndoLogToBuffer = 2,
    // Registered invocations without their arguments.
    TQUndoLogWithoutArguments = 4,
};

bool isUndoingOrRedoing(NSUndoManager* self);
// Names the action when the name is not null and a group is open; otherwise does nothing.
void setActionNameIfGrouped(NSUndoManager* self, NSString* name);
// Registers an undo that sets the object's key to the value; the value and the key are kept
// until the undo runs or is dropped.
void registerUndoWithValue_forKey_of(NSUndoManager* self, NSObject* value, NSString* key, NSObject* object);
// The undo manager's trace so far as one string; null unless the options keep buffers.
Ref<NSString> loggingBuffer(NSUndoManager* self);
void clearLoggingBuffer(NSUndoManager* self);

struct NSUndoManager_TQExtensions {
    static NSUInteger loggingOptions();
    // A different value drops every undo manager's trace state and buffer.
    static void setLoggingOptions(NSUInteger options);
};

// Bracket a caller's own multi-step edit in the trace, when the trace is on and the undo
// manager's registration is enabled: "<object> <label> {" ... "}".
void TQUndoLogBeginGroup(NSUndoManager* undoManager, NSObject* object, const char* label);
void TQUndoLogEndGroup(NSUndoManager* undoManager);
