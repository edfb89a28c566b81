#pragma once
// NSUndoManager(ZWExtensions): once installed, preparing an invocation target while undo
// registration is off answers nothing, so the operation sent to it goes nowhere and no
// invocation is built. Nothing installs it by default.
#include "platform/Foundation/NSUndoManager.h"

struct NSUndoManager_ZWExtensions {
    // Replaces every undo manager's "prepareWithInvocationTarget:" for the rest of the process;
    // a second call changes nothing.
    static void performPosing();
};

// The replacing operation: the replaced one's answer while registration is on, else nothing.
id replacement_prepareWithInvocationTarget(NSUndoManager* self, NSObject* target);
