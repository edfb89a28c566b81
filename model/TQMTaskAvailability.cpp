// The tree update of tasks: effective dates, blocking, the next action, counts and the bottom-up
// summaries of flags and estimates, with the setters whose changes the counts follow.
#include "model/TQMTaskAvailability.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/Preferences/TQPreference.h"
#include "model/TQMActiveObject.h"
#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMIsTrue.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TQMTaskElapsedDateController.h"
#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/NSNumber.h"
#include "model/TQMVisitedSet.h"

namespace {

bool boolFor(TQMTask* task, NSString* key) { return TQMIsTrue(TQMPrimitiveValue(task, key)); }

NSDate* dateFor(TQMTask* task, NSString* key) {
    // The object keeps its values while it is registered, so the borrowed pointer stays valid.
    return cast<NSDate>(TQMPrimitiveValue(task, key));
}

uint32_t unsignedFor(TQMTask* task, NSString* key) {
    // A count that was never stored reads as 0, just like a stored 0.
    auto* number = cast<NSNumber>(TQMPrimitiveValue(task, key));
    return number ? number->unsignedIntValue() : 0;
}

// Sets the boolean when it differs or is missing; true when it set.
bool storeBool(TQMTask* task, NSString* key, bool value) {
    // A missing value is not the same as false: storing a first false counts as a change, so the
    // setters built on this run their follow-up steps then too.
    NSObject* current = TQMPrimitiveValue(task, key);
    if (current && TQMIsTrue(current) == value)
        return false;
    return VYVObjectSetPrimitiveValueIfChanged(task, key, NSNumber::numberWithBool(value), nullptr);
}

bool isStatus(TQMProjectInfo* project, NSString* word) {
    // A project without a status matches no word, so it is neither active nor done.
    NSString* status = project->status();
    return status && status->isEqualToString(word);
}

TQMContext* contextOf(TQMTask* task) {
    return cast<TQMContext>(TQMPrimitiveValue(task, TQMContextKey));
}

void invalidateContextCounts(TQMTask* task) {
    if (TQMContext* context = contextOf(task))
        context->invalidateChildCounts();
}

// Without unsaved changes the saved counts are those of the database, so a task that counted no
// children keeps its children unloaded instead of asking the database once per leaf.
bool savedAsLeaf(TQMTask* task) {
    // Each condition guards the shortcut: unsaved changes may have added a child, children already
    // loaded cost no fetch, and invalid counts prove nothing about the children.
    VYVEditingContext* context = task->editingContext();
    return context && !context->hasChanges() && task->hasFaultForRelationshipNamed(TQMChildrenKey) &&
           !task->childCountsAreInvalid() && unsignedFor(task, TQMChildrenCountKey) == 0;
}

std::vector<TQMTask*> listChildTasks(TQMTask* task) {
    std::vector<TQMTask*> tasks;
    if (savedAsLeaf(task))
        return tasks;
    Ref<NSArray> children = task->childrenArray();
    // The context keeps its registered objects, so the borrowed pointers stay valid.
    for (NSObject* child : *children)
        if (auto* childTask = cast<TQMTask>(child))
            tasks.push_back(childTask);
    return tasks;
}

// Points to the listings of the outermost TQMTaskChildListingScope on this thread and is null
// outside one. While it is set, each task's children are listed once and shared by the passes of a
// tree update.
thread_local std::unordered_map<TQMTask*, std::vector<TQMTask*>>* currentChildListings = nullptr;

std::vector<TQMTask*> childTasks(TQMTask* task) {
    auto* listings = currentChildListings;
    if (!listings)
        return listChildTasks(task);
    auto found = listings->find(task);
    if (found == listings->end())
        found = listings->emplace(task, listChildTasks(task)).first;
    // The list is returned as a copy, so a caller can keep it while further listings are added.
    // Within one scope a parent already listed does not show children that were added or moved
    // afterwards.
    return found->second;
}

// The children that are not inbox items, by rank and then by date added (a missing date first).
std::vector<TQMTask*> rankedNonInboxChildren(TQMTask* task) {
    struct Ranked {
        TQMTask* task;
        int32_t rank;
        double added;
    };
    std::vector<Ranked> ranked;
    for (TQMTask* child : childTasks(task)) {
        if (child->ownInInbox())
            continue;
        id rank = VYVObjectGetPrimitiveValueForKey(child, TQMRankKey);
        auto* rankNumber = cast<NSNumber>(rank.get());
        NSDate* added = dateFor(child, TQMDateAddedKey);
        // A missing rank counts as 0. Children with rank 5 added at 20, no rank added at 7, and
        // rank 5 added at 10 come out as the unranked one, then the one added at 10, then the one
        // added at 20.
        ranked.push_back({child, rankNumber ? rankNumber->intValue() : 0,
                          added ? added->timeIntervalSinceReferenceDate() : -HUGE_VAL});
    }
    // The sort is stable, so children equal in both rank and date keep the order in which they
    // were listed.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.added < b.added;
    });
    std::vector<TQMTask*> tasks;
    for (const Ranked& entry : ranked)
        tasks.push_back(entry.task);
    return tasks;
}

bool hasFutureStart(TQMTask* task, NSDate* now) {
    // The stored effective start is read, so it must be renewed before this is asked. A start
    // equal to now is no longer in the future.
    NSDate* start = dateFor(task, TQMEffectiveDateToStartKey);
    return start && now->timeIntervalSinceReferenceDate() < start->timeIntervalSinceReferenceDate();
}

TQPreference* actionsWithoutContextsAreBlocked() {
    // The preference object is looked up once, while its value is read anew by each caller.
    static TQPreference* const preference = TQPreference::preferenceForKey(NS("TQMActionsWithoutContextsAreBlocked"));
    return preference;
}

// Seconds; a negative or unreadable interval counts as 0.
double dueSoonInterval(TQMTask* task) {
    id value = task->valueForSetting(TQMDueSoonIntervalSetting);
    auto* number = cast<NSNumber>(value.get());
    float seconds = number ? number->floatValue() : 0;
    // With an interval of 0 a task becomes due soon only at the moment it becomes overdue.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// Every task of the subtree once, parents before children and children in order, as a recursive
// walk would take them; the stack is the heap's, so a chain of any depth is walked.
template <typename Visit>
void walkDown(TQMTask* top, TQMVisitedSet<TQMTask>& visited, Visit visit) {
    std::vector<TQMTask*> pending{top};
    while (!pending.empty()) {
        TQMTask* task = pending.back();
        pending.pop_back();
        // A visit that returns false keeps the walk out of that task's children. The visited set
        // belongs to the caller, so tasks taken here are also skipped by later walks that share
        // it.
        if (!visited.insert(task) || !visit(task))
            continue;
        std::vector<TQMTask*> children = childTasks(task);
        // The children go on the stack in reverse: for A and B, B is pushed first, so A and its
        // whole subtree are taken before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void clearBlocked(TQMTask* task, TQMVisitedSet<TQMTask>& visited) {
    walkDown(task, visited, [](TQMTask* each) {
        // A task that is not blocked is left as it is, but the walk still goes on to its children.
        // Nothing is added to the available or remaining counts.
        if (boolFor(each, TQMBlockedKey)) {
            each->setBlocked(false);
            each->setBlockedByFutureStartDate(false);
        }
        return true;
    });
}

void setBlockedDown(TQMTask* task, NSDate* now, uint32_t* remaining, TQMVisitedSet<TQMTask>& visited) {
    walkDown(task, visited, [&](TQMTask* each) {
        each->setBlocked(true);
        // The top task is counted along with those below it. The counter is added to, never reset,
        // and the available count stays untouched.
        ++*remaining;
        each->setBlockedByFutureStartDate(hasFutureStart(each, now));
        return true;
    });
}

// Stores the summaries of the task's subtree on it.
void storeSummaries(TQMTask* task, const TQMTaskBottomUpSummaries& summaries) {
    storeBool(task, TQMHasFlaggedTaskInTreeKey, summaries.flaggedInTree);
    storeBool(task, TQMHasUnestimatedLeafTaskInTreeKey, summaries.unestimatedLeaf);
    // UINT32_MAX as minimum and 0 as maximum stand for a tree without an estimate and are stored
    // as null, so that neither is taken for a number of minutes.
    Ref<NSNumber> minimum = summaries.minimumEstimate == UINT32_MAX
                                ? nullptr
                                : NSNumber::numberWithUnsignedInt(summaries.minimumEstimate);
    Ref<NSNumber> maximum =
        summaries.maximumEstimate == 0 ? nullptr : NSNumber::numberWithUnsignedInt(summaries.maximumEstimate);
    VYVSetValueIfChanged(task, TQMMinimumEstimateInTreeKey, minimum, nullptr);
    VYVSetValueIfChanged(task, TQMMaximumEstimateInTreeKey, maximum, nullptr);
}

// Children before their parents, each summed into its parent; a task met again adds nothing. The
// frames are kept on the heap, so a chain of any depth is summed.
TQMTaskBottomUpSummaries bottomUp(TQMTask* top, TQMVisitedSet<TQMTask>& visited) {
    struct Frame {
        TQMTask* task;
        TQMTaskBottomUpSummaries summaries;
        std::vector<TQMTask*> children;
        size_t next = 0;
    };
    std::vector<Frame> frames;
    // Carries the summaries of the subtree just left to the frame now on top, which takes them in
    // at the start of the next round.
    std::optional<TQMTaskBottomUpSummaries> finished;
    auto enter = [&](TQMTask* task) {
        if (!visited.insert(task)) {
            finished = TQMTaskBottomUpSummaries();
            return;
        }
        Frame frame{task, {}, {}};
        // A completed task gets empty summaries and no children in its frame, so its subtree adds
        // nothing to the tasks above and keeps the values it had.
        if (!task->completed()) {
            frame.summaries.flaggedInTree = boolFor(task, TQMFlaggedKey);
            // An estimate of the task's own starts both bounds. Without one, only a task that has
            // no children is marked as an unestimated leaf; a parent leaves that to the tasks
            // below it.
            id estimate = VYVObjectGetPrimitiveValueForKey(task, TQMEstimatedMinutesKey);
            frame.children = childTasks(task);
            if (auto* minutes = cast<NSNumber>(estimate.get()))
                frame.summaries.maximumEstimate = frame.summaries.minimumEstimate = minutes->unsignedIntValue();
            else
                frame.summaries.unestimatedLeaf = frame.children.empty();
        }
        frames.push_back(std::move(frame));
    };
    enter(top);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (finished) {
            const TQMTaskBottomUpSummaries below = *std::exchange(finished, std::nullopt);
            frame.summaries.flaggedInTree |= below.flaggedInTree;
            frame.summaries.unestimatedLeaf |= below.unestimatedLeaf;
            // The bounds are the smallest and largest single estimates, not sums: a parent of 30
            // minutes with children of 10 and 45 gets a minimum of 10 and a maximum of 45.
            frame.summaries.minimumEstimate = std::min(frame.summaries.minimumEstimate, below.minimumEstimate);
            frame.summaries.maximumEstimate = std::max(frame.summaries.maximumEstimate, below.maximumEstimate);
        }
        if (frame.next < frame.children.size()) {
            // Entering a child can grow the vector and move the frames, so the reference to the
            // current frame must not be used after this call; the loop fetches it again.
            enter(frame.children[frame.next++]);
            continue;
        }
        // Reached only when the last child has been taken in, so the stored values cover the whole
        // subtree.
        storeSummaries(frame.task, frame.summaries);
        finished = frame.summaries;
        frames.pop_back();
    }
    return finished.value_or(TQMTaskBottomUpSummaries());
}

void minimumDue(TQMTask* task, Ref<NSDate>& earliest, TQMVisitedSet<TQMTask>& visited) {
    walkDown(task, visited, [&](TQMTask* each) {
        if (each->completed() || each->ownInInbox())
            return false;
        // The task's own due date is compared, not the effective one, so the answer does not rest
        // on an earlier tree update.
        NSDate* due = dateFor(each, TQMDateDueKey);
        if (due && (!earliest || due->timeIntervalSinceReferenceDate() < earliest->timeIntervalSinceReferenceDate()))
            earliest = due;
        return true;
    });
}

NSDate* later(NSDate* a, NSDate* b) {
    // A missing date sets no limit, so the other one wins; two missing dates give null.
    if (!a || !b)
        return a ? a : b;
    return b->timeIntervalSinceReferenceDate() > a->timeIntervalSinceReferenceDate() ? b : a;
}

NSDate* earlier(NSDate* a, NSDate* b) {
    // As with the later date, null means no limit here, not the earliest possible date.
    if (!a || !b)
        return a ? a : b;
    return b->timeIntervalSinceReferenceDate() < a->timeIntervalSinceReferenceDate() ? b : a;
}

// A clock-driven flag that just flipped the way its controller watches for is reported to that
// controller, which announces it with the others of the same firing.
void reportElapsedFlag(TQMTask* task, TQMTaskElapsedDateController* (TQMDataStoreCaches::*controller)() const) {
    // A task without a data store, or whose store has no caches, has no controller to tell, and
    // the report is dropped.
    TQMDataStore* store = TQMDataStore::dataStoreForManagedObject(task);
    if (TQMDataStoreCaches* caches = store ? store->caches() : nullptr)
        TQMTaskElapsedDateController::addTaskToNextNotification_controller(task, (caches->*controller)());
}

}  // namespace

// A nested scope uses the listings of the outer one and leaves the pointer alone, so a tree update
// called inside another scope shares its lists.
TQMTaskChildListingScope::TQMTaskChildListingScope() : _outermost(!currentChildListings) {
    if (_outermost)
        currentChildListings = &_listings;
}

TQMTaskChildListingScope::~TQMTaskChildListingScope() {
    // The listings die with this object, so the pointer must be cleared or later calls would read
    // a destroyed map.
    if (_outermost)
        currentChildListings = nullptr;
}

// Runs three passes over the tree with one listing of its children. The date pass comes before the
// next-task pass, because the latter reads the effective starts and the future-start flags the
// former stores. The summaries pass needs only the tasks' own flags, estimates and completion. The
// counts of overdue and due-soon tasks come from the date pass, the others from the next-task
// walk.
TQMTaskTreeUpdateResult TQMTask::_updateTaskTree() {
    TQMTaskChildListingScope listing;
    TQMTaskTreeUpdateContext context;
    // One moment serves all passes, so a task cannot be in the future for one and already started
    // for another.
    context.now = make<NSDate>();
    context.dueSoonInterval = dueSoonInterval(this);
    TQMProjectInfo* project = _updateContainingProject();
    bool walkBlocked = false;
    if (project) {
        id folder = project->valueForKey(TQMFolderKey);
        bool folderActive = TQMActiveObject::calculateEffectiveActive(cast<TQMActiveObject>(folder.get()));
        context.projectActive = isStatus(project, TQMStatusActive) && folderActive;
        // An inactive project still has remaining actions but no active ones: in an active folder
        // it gives projectActive false, projectRemaining true and a walk that starts blocked. A
        // status that is neither active nor inactive gives false for both.
        context.projectRemaining =
            (isStatus(project, TQMStatusActive) || isStatus(project, TQMStatusInactive)) && folderActive;
        walkBlocked = !isStatus(project, TQMStatusActive) || !TQMIsTrue(project->valueForKey(TQMFolderEffectiveActiveKey));
    } else {
        // Without a project the inbox setting decides both values, and the next-task walk starts
        // unblocked whatever the setting says.
        context.projectActive = context.projectRemaining = TQMIsTrue(valueForSetting(TQMInboxIsActiveSetting));
    }
    _updateEffectiveDatesFromAncestorDateToStart_dateDue_now_context(nullptr, nullptr, context.now, context);
    _calculateBottomUpSummaries();
    TQMTaskNextTaskState start;
    // The walk leaves its root out of the counts, so a project's root task or an inbox item is not
    // counted among its own actions.
    start.root = this;
    start.blocked = walkBlocked;
    TQMTaskNextTaskState walked = _updateNextTask_currentDate(start, context.now);
    TQMTaskTreeUpdateResult result;
    result.nextTask = walked.nextTask;
    result.availableCount = walked.availableCount;
    result.remainingCount = walked.remainingCount;
    result.overdueCount = context.overdueCount;
    result.dueSoonCount = context.dueSoonCount;
    return result;
}

void TQMTask::updateInbox() { (void)_updateTaskTree(); }

void TQMTask::_updateEffectiveDatesFromAncestorDateToStart_dateDue_now_context(NSDate* ancestorStart,
                                                                             NSDate* ancestorDue, NSDate* now,
                                                                             TQMTaskTreeUpdateContext& context) {
    // Parents before children, each child given its parent's effective dates; the pending tasks
    // wait on the heap, so a chain of any depth is walked.
    struct Pending {
        TQMTask* task;
        Ref<NSDate> ancestorStart, ancestorDue;
    };
    std::vector<Pending> pending{{this, ancestorStart, ancestorDue}};
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        TQMTask* task = next.task;
        // A task met again is skipped, which ends a cycle and keeps it from being counted twice as
        // overdue or due soon.
        if (!context.visited.insert(task))
            continue;
        // Ancestors can only narrow the span: under a parent with start 10 and due 50, a child
        // with start 5 and due 40 gets start 10 and due 40, and passes these on to its own
        // children.
        Ref<NSDate> effectiveStart = later(dateFor(task, TQMDateToStartKey), next.ancestorStart.get());
        Ref<NSDate> effectiveDue = earlier(dateFor(task, TQMDateDueKey), next.ancestorDue.get());
        task->_updateEffectiveDatesOfOneTask(effectiveStart, effectiveDue, now, context);
        std::vector<TQMTask*> children = childTasks(task);
        // Children that are inbox items are left out with their subtrees, so they take no dates
        // from this tree.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (!(*child)->ownInInbox())
                pending.push_back({*child, effectiveStart, effectiveDue});
    }
}

void TQMTask::_updateEffectiveDatesOfOneTask(NSDate* effectiveStart, NSDate* effectiveDue, NSDate* now,
                                             TQMTaskTreeUpdateContext& context) {
    // The effective dates are stored first because hasFutureStart reads the start back from the
    // task.
    VYVSetValueIfChanged(this, TQMEffectiveDateToStartKey, effectiveStart, nullptr);
    VYVSetValueIfChanged(this, TQMEffectiveDateDueKey, effectiveDue, nullptr);

    setBlockedByFutureStartDate(hasFutureStart(this, now));
    // Both values must be stored before the availability code is asked below, since that code
    // reads the active one.
    setEffectiveContainingProjectInfoActive(context.projectActive);
    setEffectiveContainingProjectInfoRemaining(context.projectRemaining);

    bool overdue = false;
    bool dueSoon = false;
    if (effectiveDue) {
        // A due date 3600 seconds away with an interval of 7200 is due soon but not overdue; one
        // that passed 60 seconds ago is both. Exactly at the due date the task is already overdue.
        NSTimeInterval untilDue = effectiveDue->timeIntervalSinceReferenceDate() - now->timeIntervalSinceReferenceDate();
        overdue = untilDue <= 0;
        dueSoon = untilDue <= context.dueSoonInterval;
    }
    bool flagChanged = false;
    for (auto [key, value] : {std::pair{TQMIsOverdueKey, overdue}, std::pair{TQMIsDueSoonKey, dueSoon}}) {
        if (!storeBool(this, key, value))
            continue;
        flagChanged = true;
        // Only a flag that turned on is reported; one that turned off still makes the context's
        // counts invalid below.
        if (value)
            reportElapsedFlag(this, key == TQMIsOverdueKey ? &TQMDataStoreCaches::existingTaskElapsedOverdueDateController
                                                           : &TQMDataStoreCaches::existingTaskElapsedDueSoonDateController);
    }
    if (flagChanged)
        invalidateContextCounts(this);

    // Only a task that is overdue or due soon can count as either.
    TQMTaskAvailability code = overdue || dueSoon ? TQMTaskAvailabilityCode(this) : TQMTaskAvailabilityAvailable;
    // The code names a single state, so an overdue task is not counted again as due soon.
    // Completed tasks count as neither, and a due-soon task whose start is still ahead is left
    // out, while an overdue one is counted.
    if (code == TQMTaskAvailabilityOverdue)
        ++context.overdueCount;
    else if (code == TQMTaskAvailabilityDueSoon)
        ++context.dueSoonCount;
}

TQMTaskNextTaskState TQMTask::_updateNextTask_currentDate(TQMTaskNextTaskState state, NSDate* now) {
    // Serves as the visited set when the caller brought none; it lives only as long as this call.
    TQMVisitedSet<TQMTask> walkVisited;
    if (!state.visited)
        state.visited = &walkVisited;
    // Depth first, each child walked with the state its earlier siblings left, its counts and next
    // task taken into its parent's. The frames are kept on the heap, so a chain of any depth is
    // walked.
    struct Frame {
        TQMTask* task;
        TQMTaskNextTaskState out;
        std::vector<TQMTask*> children;
        bool sequential;
        // The next task the walk had found before it came here.
        TQMTask* inheritedNext;
        size_t next = 0;
    };
    std::vector<Frame> frames;
    std::optional<TQMTaskNextTaskState> finished;
    auto enter = [&](TQMTask* task, const TQMTaskNextTaskState& in) {
        // The state is copied before anything is pushed, because the argument may lie in a frame
        // that the push moves. The copy keeps the blocking and the next task found so far but
        // starts its counts at 0, so that adding them to the parent's does not count earlier
        // siblings twice.
        TQMTaskNextTaskState out = in;
        out.sawOpenChild = false;
        out.availableCount = out.remainingCount = 0;
        if (task->isDeleted() || !in.visited->insert(task)) {
            finished = out;
            return;
        }
        frames.push_back({task, out, rankedNonInboxChildren(task), boolFor(task, TQMSequentialKey), out.nextTask});
    };
    enter(this, state);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        TQMTaskNextTaskState& out = frame.out;
        if (finished) {
            const TQMTaskNextTaskState below = *std::exchange(finished, std::nullopt);
            out.sawOpenChild = true;
            // Only the counts and the next task come up from a child. Its blocking stays with it,
            // so in a parallel group a blocked child does not block its siblings.
            out.availableCount += below.availableCount;
            out.remainingCount += below.remainingCount;
            if (below.nextTask)
                out.nextTask = below.nextTask;
            // In a sequential group the first open child blocks those after it. With open leaves
            // A, B and C and nothing else blocking, A is available and B and C are blocked, which
            // gives 1 available and 3 remaining. A completed A would not block B.
            if (frame.sequential)
                out.blocked = true;
        }
        bool descended = false;
        while (!descended && frame.next < frame.children.size()) {
            TQMTask* child = frame.children[frame.next++];
            if (out.visited->contains(child))
                continue;
            // A subtree that is cleared or blocked here is not walked again.
            if (child->completed()) {
                clearBlocked(child, *out.visited);
            } else if (out.blocked) {
                setBlockedDown(child, now, &out.remainingCount, *out.visited);
            } else {
                // This can move the frames, so neither the frame nor its state may be touched
                // afterwards; the descended flag leads straight back to the top of the loop.
                enter(child, out);
                descended = true;
            }
        }
        if (descended)
            continue;

        TQMTask* task = frame.task;
        std::vector<TQMTask*>& children = frame.children;
        // Stored by the date pass, which therefore has to run before this walk.
        bool futureStart = boolFor(task, TQMBlockedByFutureStartDateKey);
        // Only a task without children is judged by its context: it is blocked when the context is
        // not active or does not allow a next action. Completed children still count as children
        // here, so a group whose children are all done does not ask its context.
        if (children.empty() && !out.blocked) {
            if (TQMContext* context = contextOf(task))
                out.blocked = !TQMIsTrue(context->effectiveActive()) || !TQMIsTrue(context->valueForKey(TQMAllowsNextActionKey));
            else
                out.blocked = actionsWithoutContextsAreBlocked()->boolValue();
        }
        out.blocked |= futureStart;
        // A group waits for its open children. Once they are all completed, only a start in the
        // future can still block it, and it may become the next task itself.
        bool blocked = children.empty() ? out.blocked : (out.sawOpenChild || futureStart);
        if (task != state.root) {
            if (!blocked)
                ++out.availableCount;
            ++out.remainingCount;
        }
        // A next task found below this one lies in its subtree; only one found before needs the
        // walk up its parents, which on a long chain would cost its depth at every level.
        bool containsNext = !inInbox(task) && out.nextTask &&
                            (out.nextTask != frame.inheritedNext || out.nextTask->isDescendantOfObject(task));
        storeBool(task, TQMContainsNextTaskKey, containsNext);
        task->setBlocked(blocked);
        // Children are finished before their parent, so the first unblocked task from the bottom
        // wins. For a group whose first open child is an unblocked leaf, the leaf becomes the next
        // task and the group stays blocked.
        if (!out.nextTask && !blocked)
            out.nextTask = task;
        finished = out;
        frames.pop_back();
    }
    // A value is present by now: entering the first task either finishes at once or pushes a
    // frame, and each frame leaves its result when it is popped.
    TQMTaskNextTaskState result = *finished;
    // The walk's own set ends with it.
    if (result.visited == &walkVisited)
        result.visited = nullptr;
    return result;
}

void TQMTask::_recursivelyClearBlocked() {
    TQMVisitedSet<TQMTask> visited;
    clearBlocked(this, visited);
}

// The counter must hold a value before the call, since each blocked task adds 1 to it.
void TQMTask::_recursivelySetBlocked_remainingCounter(NSDate* now, uint32_t* remainingCounter) {
    TQMVisitedSet<TQMTask> visited;
    setBlockedDown(this, now, remainingCounter, visited);
}

TQMTaskBottomUpSummaries TQMTask::_calculateBottomUpSummaries() {
    TQMVisitedSet<TQMTask> visited;
    return bottomUp(this, visited);
}

Ref<NSDate> TQMTask::recursiveMinimumDueDate() {
    // Stays null when no task that was walked has a due date.
    Ref<NSDate> earliest;
    TQMVisitedSet<TQMTask> visited;
    minimumDue(this, earliest, visited);
    return earliest;
}

bool TQMTask::shouldIncludeChildInChildrenCount(TQMTreeObject* child) {
    auto* task = cast<TQMTask>(child);
    return task && !task->ownInInbox();
}

void TQMTask::updateChildrenCounts() {
    TQMTreeObject::updateChildrenCounts();
    uint32_t completedCount = 0;
    uint32_t availableCount = 0;
    bool completedBelow = false;
    for (TQMTask* child : childTasks(this)) {
        if (child->ownInInbox())
            continue;
        bool done = child->completed();
        completedCount += done ? 1 : 0;
        // A child passes on its stored flag, so a completed task several levels down is known here
        // without walking to it, provided the child's own flag is up to date.
        completedBelow |= done || boolFor(child, TQMHasCompletedDescendantKey);
        // A group blocked by its own open children still counts as available when at least one of
        // them is: blocked with an available count of 1 adds 1, blocked with 0 adds nothing.
        if (!done && (!boolFor(child, TQMBlockedKey) || unsignedFor(child, TQMChildrenCountAvailableKey) >= 1))
            ++availableCount;
    }
    VYVSetUnsignedIfChanged(this, TQMChildrenCountCompletedKey, completedCount, nullptr);
    // Goes through the setter so that the parent's counts are made invalid when this task gains
    // its first available child or loses its last.
    setChildrenCountAvailable(availableCount);
    storeBool(this, TQMHasCompletedDescendantKey, completedBelow);
}

uint32_t TQMTask::childrenCountAvailable() {
    // The stored count may be out of date after a change below, so the getters renew the counts
    // before they read.
    updateChildrenCountsIfNeeded();
    return unsignedFor(this, TQMChildrenCountAvailableKey);
}

uint32_t TQMTask::childrenCountCompleted() {
    updateChildrenCountsIfNeeded();
    return unsignedFor(this, TQMChildrenCountCompletedKey);
}

bool TQMTask::hasCompletedDescendant() {
    updateChildrenCountsIfNeeded();
    return boolFor(this, TQMHasCompletedDescendantKey);
}

bool TQMTask::hasFlaggedTaskInTree() {
    updateChildrenCountsIfNeeded();
    return boolFor(this, TQMHasFlaggedTaskInTreeKey);
}

id TQMTask::minimumEstimateInTree() {
    // The answer is null when the tree has no estimate, as storeSummaries clears the value then.
    updateChildrenCountsIfNeeded();
    return VYVObjectGetPrimitiveValueForKey(this, TQMMinimumEstimateInTreeKey);
}

id TQMTask::maximumEstimateInTree() {
    updateChildrenCountsIfNeeded();
    return VYVObjectGetPrimitiveValueForKey(this, TQMMaximumEstimateInTreeKey);
}

bool TQMTask::hasUnestimatedLeafTaskInTree() {
    updateChildrenCountsIfNeeded();
    return boolFor(this, TQMHasUnestimatedLeafTaskInTreeKey);
}

void TQMTask::setBlocked(bool blocked) {
    if (!storeBool(this, TQMBlockedKey, blocked))
        return;
    // The parent's available count depends on this flag, but a parent does not count inbox items,
    // so for them its counts remain valid.
    if (!ownInInbox())
        if (TQMTreeObject* above = parent())
            above->invalidateChildCounts();
    invalidateContextCounts(this);
}

void TQMTask::setBlockedByFutureStartDate(bool blocked) {
    if (!storeBool(this, TQMBlockedByFutureStartDateKey, blocked))
        return;
    // The flag turns off when the start has come or was moved or removed, and this is the
    // direction the start-date controller is told about.
    if (!blocked)
        reportElapsedFlag(this, &TQMDataStoreCaches::existingTaskElapsedStartDateController);
    if (TQMProjectInfo* project = containingProjectInfoByWalkingUp())
        project->needsSummaryUpdate(NS("blocked by future start date changed"));
    invalidateContextCounts(this);
}

void TQMTask::setChildrenCountAvailable(uint32_t count) {
    uint32_t old = 0;
    if (!VYVSetUnsignedIfChanged(this, TQMChildrenCountAvailableKey, count, &old))
        return;
    // The parent only asks whether the count is at least 1, so a change from 2 to 3 does not
    // concern it, while 0 to 1 or 1 to 0 does.
    if ((old == 0) != (count == 0) && !ownInInbox())
        if (TQMTreeObject* above = parent())
            above->invalidateChildCounts();
}

void TQMTask::setEffectiveContainingProjectInfoActive(bool active) {
    if (!storeBool(this, TQMEffectiveContainingProjectInfoActiveKey, active))
        return;
    invalidateContextCounts(this);
}

void TQMTask::setEffectiveContainingProjectInfoRemaining(bool remaining) {
    if (!storeBool(this, TQMEffectiveContainingProjectInfoRemainingKey, remaining))
        return;
    invalidateContextCounts(this);
}

void TQMTask::setSequential(NSNumber* sequential) {
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMSequentialKey, sequential, nullptr))
        return;
    // The order of the children now blocks differently, which only a new walk over the whole tree
    // can settle.
    _containingProjectOrContainingInboxItemNeedsSummaryUpdate(NS("sequential/parallel changed"));
}

void TQMTask::setContext(TQMContext* newContext) {
    // Holds the old context across the change, since its counts must be made invalid after the
    // task has left it.
    Ref<TQMContext> old = contextOf(this);
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMContextKey, newContext, nullptr))
        return;
    needsSummaryUpdate(NS("context changed"));
    _containingProjectOrContainingInboxItemNeedsSummaryUpdate(NS("task context changed"));
    if (old)
        old->invalidateChildCounts();
    if (newContext)
        newContext->invalidateChildCounts();
}

void TQMTask::updateSummaries() {
    TQMTreeObject::updateSummaries();
    if (isDeleted())
        return;
    TQMTreeObject* above = parent();
    bool parentInInbox = above && inInbox(above);
    // One mark at the top is enough: a task whose parent is in the inbox gives up its own. With
    // the mark it would also be left out of the parent's child counts and tree walks.
    if (ownInInbox() && parentInInbox)
        setValue_forKey(NSNumber::numberWithBool(false), TQMInInboxKey);
    storeBool(this, TQMEffectiveInInboxKey, parentInInbox || ownInInbox());
    // Asked again because the mark may just have been cleared; only an open item that still
    // carries it updates its tree from here.
    if (ownInInbox() && !completed()) {
        updateInbox();
        updateChildrenCountsIfNeeded();
    }
    _updateContainingProject();
    // An action that gained an open child after it was completed is open again.
    if (!projectInfo() && completed() && childrenCountCompleted() < childrenCount())
        setDateCompleted(nullptr);
}

// The first test that matches decides, so the order is the rule: overdue comes before a future
// start, a future start before due soon, and the next action before plain blocking. A task that is
// both overdue and blocked is therefore reported as overdue. The flags are read as stored, so they
// are as fresh as the last tree update.
TQMTaskAvailability TQMTaskAvailabilityCode(TQMTask* task) {
    if (!task)
        return TQMTaskAvailabilityNotAvailable;
    if (task->completed())
        return TQMTaskAvailabilityCompleted;
    // An inbox item carrying its own mark passes here even when its active value is false; a task
    // below it does not.
    if (!boolFor(task, TQMEffectiveContainingProjectInfoActiveKey) && !task->ownInInbox())
        return TQMTaskAvailabilityNotAvailable;
    if (boolFor(task, TQMIsOverdueKey))
        return TQMTaskAvailabilityOverdue;
    if (boolFor(task, TQMBlockedByFutureStartDateKey))
        return TQMTaskAvailabilityNotAvailable;
    if (boolFor(task, TQMIsDueSoonKey))
        return TQMTaskAvailabilityDueSoon;
    if (VYVObjectGetPrimitiveValueForKey(task, TQMNextTaskOfProjectInfoKey))
        return TQMTaskAvailabilityNextAction;
    return boolFor(task, TQMBlockedKey) ? TQMTaskAvailabilityNotAvailable : TQMTaskAvailabilityAvailable;
}

TQMTaskAvailability TQMProjectAvailabilityCode(TQMProjectInfo* project) {
    if (!project)
        return TQMTaskAvailabilityNotAvailable;
    // Tested before the root task, so a done project is completed whatever its root task says.
    if (isStatus(project, TQMStatusDone))
        return TQMTaskAvailabilityCompleted;
    TQMTaskAvailability code = TQMTaskAvailabilityCode(project->task());
    // Any special state of the root task, such as overdue or due soon, stands for the project;
    // only a plainly available root is looked at further.
    if (code != TQMTaskAvailabilityAvailable)
        return code;
    if (isStatus(project, TQMStatusInactive) || isStatus(project, TQMStatusDropped))
        return TQMTaskAvailabilityNotAvailable;
    // A project of single actions is available without a next task; any other project needs one.
    bool singletons = TQMIsTrue(project->valueForKey(TQMContainsSingletonActionsKey));
    return singletons || project->valueForKey(TQMNextTaskKey) ? TQMTaskAvailabilityAvailable
                                                               : TQMTaskAvailabilityNotAvailable;
}
