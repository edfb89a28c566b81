#pragma once
// What can be done now. The tree update walks a project's (or an inbox item's) whole task tree:
// a date walk gives each task its effective dates and its future-start, due-soon and overdue
// flags; a next-task walk in rank order decides which tasks are blocked, counts the available and
// remaining ones and finds the project's next action. Lists and counts read the outcome through
// the availability codes.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Foundation/NSDate.h"
#include "model/TQMVisitedSet.h"

class TQMProjectInfo;
class TQMTask;

enum TQMTaskAvailability : int32_t {
    TQMTaskAvailabilityNotAvailable = 0,
    TQMTaskAvailabilityAvailable = 1,
    TQMTaskAvailabilityNextAction = 2,
    TQMTaskAvailabilityCompleted = 3,
    TQMTaskAvailabilityDueSoon = 4,
    TQMTaskAvailabilityOverdue = 5,
};

// One per tree update, handed down the date walk.
struct TQMTaskTreeUpdateContext {
    Ref<NSDate> now;
    double dueSoonInterval = 0;
    bool projectActive = false;
    bool projectRemaining = false;
    uint32_t overdueCount = 0;
    uint32_t dueSoonCount = 0;
    // Tasks the walk has reached, so that a cycle of parents ends.
    TQMVisitedSet<TQMTask> visited;
};

// Handed by value down the next-task walk and answered by each step.
struct TQMTaskNextTaskState {
    TQMTask* root = nullptr;
    TQMTask* nextTask = nullptr;
    bool blocked = false;
    bool sawOpenChild = false;
    uint32_t availableCount = 0;
    uint32_t remainingCount = 0;
    // Shared by every step of one walk; null at the start makes a set for the walk.
    TQMVisitedSet<TQMTask>* visited = nullptr;
};

struct TQMTaskTreeUpdateResult {
    Ref<TQMTask> nextTask;
    uint32_t availableCount = 0;
    uint32_t remainingCount = 0;
    uint32_t overdueCount = 0;
    uint32_t dueSoonCount = 0;
};

// Estimates are unsigned minutes; a maximum of 0 and a minimum of the largest value mean none.
struct TQMTaskBottomUpSummaries {
    bool flaggedInTree = false;
    bool unestimatedLeaf = false;
    uint32_t maximumEstimate = 0;
    uint32_t minimumEstimate = UINT32_MAX;
};

// While one lives on a thread, the walks of a tree update list each task's children once and
// share the listing; the tree must not change meanwhile. Nested scopes share the outermost one's.
class TQMTaskChildListingScope {
public:
    TQMTaskChildListingScope();
    ~TQMTaskChildListingScope();
    TQMTaskChildListingScope(const TQMTaskChildListingScope&) = delete;
    TQMTaskChildListingScope& operator=(const TQMTaskChildListingScope&) = delete;

private:
    bool _outermost;
    std::unordered_map<TQMTask*, std::vector<TQMTask*>> _listings;
};

// Completed, not actionable (outside an active project and the inbox), overdue, waiting for its
// start date, due soon, next action, available or blocked, tested in that order.
TQMTaskAvailability TQMTaskAvailabilityCode(TQMTask* task);
// Completed for a done project; else its root task's code, where available needs an active
// project with a next task or single actions.
TQMTaskAvailability TQMProjectAvailabilityCode(TQMProjectInfo* project);
