#pragma once
// An action, a project's root task or an inbox item (entity "Task").
#include "model/TQMTreeObject.h"

class TQMTaskClassOperations : public TQMTreeObjectClassOperations {
public:
    // Adds the task's derived state: its containing and next-task projects, child counts, tree
    // summaries, availability and effective dates.
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMTask : public TQMTreeObject {
    VORN_DECLARE_CLASS(TQMTask)
};
