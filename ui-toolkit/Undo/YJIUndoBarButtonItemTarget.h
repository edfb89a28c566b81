#pragma once
// What performs the undo item's work: undo and redo, and whether either can be done now.
#include "platform/Foundation/MessageSend.h"

class YJIUndoBarButtonItemTarget {
public:
    virtual ~YJIUndoBarButtonItemTarget() = default;
    virtual void undo(NSObject* sender) = 0;
    virtual void redo(NSObject* sender) = 0;
    // Asked with "undo:" or "redo:".
    virtual bool canPerformAction_withSender(SEL action, NSObject* sender) = 0;
};
