// Completing and reopening tasks, repetition, and the setters of dates, flag and estimate.
#include <cmath>
#include <limits>

#include "foundation/Formatters/TQTimeSpan.h"
#include "foundation/XML/TQXMLElement.h"
#include "model/RKXMLText.h"
#include "model/TQMAttachment.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMIsTrue.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRepetitionInterval.h"
#include "model/TQMRepetitionRule.h"
#include "model/TQMTask.h"
#include "model/VYVObject+TQMExtensions.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"
#include "model/TQMVisitedSet.h"

namespace {

// Two nulls are the same, a null and a value are not. It relies on isEqual alone, so
// setEstimatedMinutes can use it for numbers.
bool sameDate(NSObject* a, NSObject* b) { return a == b || (a && b && a->isEqual(b)); }

NSDate* dateValue(TQMTask* task, NSString* key) {
    // The object keeps its values while it is registered, so the borrowed pointer stays valid.
    return cast<NSDate>(TQMPrimitiveValue(task, key));
}

// Every task of the subtree once, the root first; a cycle of parents ends.
std::vector<Ref<TQMTask>> subtree(TQMTask* root) {
    // Holds references, so the tasks stay alive while a caller changes them. The pending tasks are
    // kept in a vector rather than in nested calls, so a deep tree costs heap and not stack.
    std::vector<Ref<TQMTask>> tasks;
    TQMVisitedSet<TQMTask> seen;
    std::vector<Ref<TQMTask>> pending{root};
    while (!pending.empty()) {
        Ref<TQMTask> task = std::move(pending.back());
        pending.pop_back();
        // Tested when a task is taken off, not when it is added: a task reached by two ways may be
        // pending twice but is listed once, and its children are fetched once.
        if (!seen.insert(task.get()))
            continue;
        tasks.push_back(task);
        Ref<NSArray> children = task->childrenArray();
        for (NSObject* child : *children)
            if (auto* childTask = cast<TQMTask>(child))
                pending.push_back(childTask);
    }
    return tasks;
}

Ref<NSDate> shifted(NSDate* date, NSTimeInterval delta) {
    return NSDate::dateWithTimeIntervalSinceReferenceDate(date->timeIntervalSinceReferenceDate() + delta);
}

// The completion date is left out, so a copy starts open. So is the parent: a nested copy has to
// hang under the copied parent, which cloneForRepetition sets.
constinit NSString* const copiedTaskKeys[] = {
    TQMNameKey, TQMNoteXMLDataKey, TQMRankKey, TQMDateDueKey, TQMDateToStartKey, TQMEstimatedMinutesKey,
    TQMFlaggedKey, TQMInInboxKey, TQMRepetitionRuleStringKey, TQMRepetitionMethodStringKey, TQMSequentialKey,
    TQMContextKey, TQMCompleteWhenChildrenCompleteKey};

}  // namespace

TQMProjectInfo* TQMTask::containingProjectInfoByWalkingUp() { return containingProjectRespectingInbox(false); }

// Goes on to the top instead of stopping at the first match, so the outermost inbox item is
// returned; null when neither the task nor a parent is one. The set ends a cycle of parents.
TQMTask* TQMTask::containingInboxItem() {
    TQMTask* item = nullptr;
    TQMVisitedSet<TQMTask> seen;
    for (TQMTask* task = this; task && seen.insert(task); task = cast<TQMTask>(task->parent()))
        if (task->ownInInbox())
            item = task;
    return item;
}

bool TQMTask::completed() { return TQMPrimitiveValue(this, TQMDateCompletedKey) != nullptr; }

// Stores the date, then brings the rest into line: children are completed with the task, or its
// parent reopened; a repeating task leaves a copy behind; the project is asked for an update; and
// last the parent may complete. Children and parents are changed through the same setters, so the
// work spreads one level at a time.
void TQMTask::setDateCompleted_updateProjectState(NSDate* date, bool updateProjectState) {
    id old;
    // Stored before anything else happens, because the children and the parent look at this task's
    // state when their turn comes. A call that changes nothing ends here.
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMDateCompletedKey, date, &old))
        return;
    // True only on the step from open to completed. Replacing one completion date with another
    // makes no copy and posts no notification.
    bool completing = date && !old;
    if (auto* context = cast<TQMTreeObject>(VYVObjectGetPrimitiveValueForKey(this, TQMContextKey).get()))
        context->invalidateChildCounts();
    Ref<TQMTreeObject> parentObject = parent();
    // The two negations differ only when the task goes from open to completed or back. Moving the
    // date leaves the parent's counts as they were, so they are kept.
    if (!date != !old && !ownInInbox() && parentObject)
        parentObject->invalidateChildCounts();
    auto* parentTask = cast<TQMTask>(parentObject.get());

    if (date) {
        if (updateProjectState && !old)
            if (TQMProjectInfo* project = projectInfo())
                project->setStatus(TQMStatusDone);
        // A project's root task doesn't pass its date on: completing a project leaves the dates of
        // its tasks alone, while a group or an inbox item completes what lies inside it.
        if (!projectInfo()) {
            Ref<NSArray> children = childrenArray();
            for (NSObject* child : *children)
                if (auto* childTask = cast<TQMTask>(child); childTask && childTask != this)
                    childTask->_setDateCompletedIfNotYetCompleted(date);
        }
    } else if (!ownInInbox()) {
        // A cycle of parents ends where a task is already open again.
        if (parentTask)
            parentTask->setDateCompleted(nullptr);
        // Reached after the parent has been reopened, since an open task must not sit inside a
        // completed one. Only a task with a project of its own has a status to set back.
        if (updateProjectState)
            if (TQMProjectInfo* project = projectInfo())
                project->setStatus(TQMStatusActive);
    }

    // When a completed group completes its children, the group's date is already stored, so the
    // children make no copies of their own here; the group's copy brings copies of them along.
    if (completing && repeats() && !(parentTask && parentTask->completed())) {
        id peerObject;
        Ref<TQMContainerDescription> description = parentContainerDescription(&peerObject);
        // Listed before the copy is made, so the position found below is that of the completed
        // task among its existing peers.
        Ref<NSMutableArray> peers = rankSortedPeers();
        NSUInteger position = peers->indexOfObjectIdenticalTo(peerObject);
        // The copy goes right behind the completed task: at position 1 of three peers the index is
        // 2. If the task isn't found among them, the index is 3, the end.
        NSUInteger index = position == NSNotFound ? peers->count() : position + 1;
        Ref<TQMTask> copy = cloneForRepetition();
        // A project's copy keeps the rank it copied: projects find their places among a
        // folder's sections by rules of their own.
        if (!copy->projectInfo())
            (void)moveObjects_toIndex_ofContainer_containerEntityName_amongVisibleObjects_allContainedObjects_sortedByIntegerKey(
                NSArray::arrayWithObject(copy), index, description->container(), description->entityName(), peers, peers,
                TQMRankKey);
        // The clone carries the old dates until this call, which shifts them for the whole copied
        // subtree at once.
        copy->_adjustDatesForNextRepetition(date);
    }

    if (TQMProjectInfo* project = containingProjectInfoByWalkingUp())
        project->needsSummaryUpdate(NS("task date completed changed"));

    // Posted once the copy exists and the children have their dates, so an observer sees the
    // finished state of the task.
    if (completing) {
        NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
            TQMTaskCompletedNotification, editingContext(),
            NSDictionary::dictionaryWithObject_forKey(this, TQMTaskCompletedTaskKey));
        // Left to the end because the parent looks at all its children, this task included, and
        // completes only if it finds none open.
        if (parentTask && TQMIsTrue(VYVObjectGetPrimitiveValueForKey(parentTask, TQMCompleteWhenChildrenCompleteKey)))
            parentTask->_completeWithDateIfAllChildrenCompleted(date);
    }
}

// Keeps the earlier date of a task that was completed before its parent.
void TQMTask::_setDateCompletedIfNotYetCompleted(NSDate* date) {
    if (!completed())
        setDateCompleted(date);
}

void TQMTask::_completeWithDateIfAllChildrenCompleted(NSDate* date) {
    Ref<NSArray> children = childrenArray();
    // One open child is enough to leave the task as it is. With no children nothing stops the
    // loop, and the task is completed.
    for (NSObject* child : *children)
        if (auto* childTask = cast<TQMTask>(child); childTask && !childTask->completed())
            return;
    // An action or inbox item takes the date itself. A project's root task is completed by way of
    // the project's status, so that the two agree.
    if (inInbox(this) || isAction(this))
        setDateCompleted(date);
    else if (TQMProjectInfo* project = projectInfo())
        project->setStatus(TQMStatusDone);
}

// The unit, interval, first weekday and weekdays have no storage of their own. Each getter reads
// the rule string and each setter works on that same string, so a new string changes what all of
// them return.
Ref<NSNumber> TQMTask::repetitionUnit() { return TQMRepetitionRuleFrequencyForKey(this, TQMRepetitionRuleStringKey); }

void TQMTask::setRepetitionUnit(NSNumber* unit) {
    (void)TQMRepetitionRuleSetFrequencyForKey(this, TQMRepetitionRuleStringKey, unit);
}

Ref<NSNumber> TQMTask::repetitionInterval() { return TQMRepetitionRuleIntervalForKey(this, TQMRepetitionRuleStringKey); }

void TQMTask::setRepetitionInterval(NSNumber* interval) {
    (void)TQMRepetitionRuleSetIntervalForKey(this, TQMRepetitionRuleStringKey, interval);
}

Ref<NSNumber> TQMTask::repetitionFirstWeekday() { return TQMRepetitionRuleFirstWeekday(this, TQMRepetitionRuleStringKey); }

void TQMTask::setRepetitionFirstWeekday(NSNumber* weekday) {
    (void)TQMRepetitionRuleSetFirstWeekday(this, TQMRepetitionRuleStringKey, weekday);
}

Ref<NSIndexSet> TQMTask::repetitionDaysOfWeek() { return TQMRepetitionRuleDaysOfTheWeek(this, TQMRepetitionRuleStringKey); }

void TQMTask::setRepetitionDaysOfWeek(NSIndexSet* weekdays) {
    (void)TQMRepetitionRuleSetDaysOfTheWeek(this, TQMRepetitionRuleStringKey, weekdays);
}

bool TQMTask::repeats() { return repetitionMethod() != TQMRepetitionMethodNone; }

// Asking a task that already repeats to repeat keeps its method and rule; only a task that didn't
// repeat gets the fixed method.
void TQMTask::setRepeats(bool shouldRepeat) {
    if (shouldRepeat != repeats())
        setRepetitionMethod(shouldRepeat ? TQMRepetitionMethodFixed : TQMRepetitionMethodNone);
}

int32_t TQMTask::repetitionMethod() {
    id name = VYVObjectGetPrimitiveValueForKey(this, TQMRepetitionMethodStringKey);
    return TQMRepetitionMethodFromName(cast<NSString>(name.get()));
}

void TQMTask::setRepetitionMethod(int32_t method) {
    if (method == repetitionMethod())
        return;
    // The rule goes together with the method, so a task that repeats again later starts from the
    // default rule and not from its old one.
    if (method == TQMRepetitionMethodNone) {
        setValue_forKey(nullptr, TQMRepetitionRuleStringKey);
        setValue_forKey(nullptr, TQMRepetitionMethodStringKey);
        return;
    }
    setValue_forKey(TQMRepetitionMethodName(method), TQMRepetitionMethodStringKey);
    id rule = VYVObjectGetPrimitiveValueForKey(this, TQMRepetitionRuleStringKey);
    auto* ruleText = cast<NSString>(rule.get());
    // An empty string counts as no rule. A rule that is already there survives a change of method.
    if (!ruleText || ruleText->length() == 0)
        setValue_forKey(TQMRepetitionRuleDefault(), TQMRepetitionRuleStringKey);
    // Chosen weekdays are kept with the fixed method only; for the others an empty set removes
    // them. This follows the default rule above, so there is a rule to look at.
    if (method != TQMRepetitionMethodFixed && TQMRepetitionRuleDaysOfTheWeek(this, TQMRepetitionRuleStringKey))
        (void)TQMRepetitionRuleSetDaysOfTheWeek(this, TQMRepetitionRuleStringKey, NSIndexSet::indexSet());
}

// The date the next repetition is counted from. With start 50 and due 100, the fixed and
// due-after-completion methods give 100 and start-after-completion gives 50. A missing date falls
// back to the completion date, and a task without a method gets null.
Ref<NSDate> TQMTask::previousDateForRepetitionMethod_givenCompletionDate(int32_t method, NSDate* completionDate) {
    NSDate* due = dateValue(this, TQMDateDueKey);
    NSDate* start = dateValue(this, TQMDateToStartKey);
    switch (method) {
        case TQMRepetitionMethodFixed: return due ? due : start ? start : completionDate;
        case TQMRepetitionMethodStartAfterCompletion: return start ? start : completionDate;
        case TQMRepetitionMethodDueAfterCompletion: return due ? due : completionDate;
        default: return nullptr;
    }
}

// The number of seconds by which the dates must move, or 0 for no move. With a base of 1000 and a
// next date of 87400 the answer is 86400.
NSTimeInterval TQMTask::_deltaForNextRepetitionGivenCompletionDate(NSDate* completionDate) {
    int32_t method = repetitionMethod();
    Ref<NSDate> previous = previousDateForRepetitionMethod_givenCompletionDate(method, completionDate);
    if (!previous)
        return 0;
    id rule = VYVObjectGetPrimitiveValueForKey(this, TQMRepetitionRuleStringKey);
    NSTimeInterval next = TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates(cast<NSString>(rule.get()), method,
                                                                                     previous, completionDate);
    // A next date of 0 stands for none. Without the test it would become a shift of minus the
    // whole base date.
    return next == 0 ? 0 : next - previous->timeIntervalSinceReferenceDate();
}

void TQMTask::_adjustDatesForNextRepetition(NSDate* completionDate) {
    NSTimeInterval delta = _deltaForNextRepetitionGivenCompletionDate(completionDate);
    if (delta == 0)
        return;
    // A task without dates gets the completion date first, so that the shift has something to
    // move: completed at 1000 with a delta of 86400, it ends up at 87400. The delta is worked out
    // before this, while the dates are still missing.
    if (!dateValue(this, TQMDateDueKey) && !dateValue(this, TQMDateToStartKey))
        setValue_forKey(completionDate,
                        repetitionMethod() == TQMRepetitionMethodStartAfterCompletion ? TQMDateToStartKey : TQMDateDueKey);
    _adjustDatesByDelta(delta);
}

// Every date in the subtree moves by the same amount, so the gaps between them stay: start 100 and
// due 300 moved by 50 become 150 and 350. A missing date stays missing.
void TQMTask::_adjustDatesByDelta(NSTimeInterval delta) {
    for (const Ref<TQMTask>& task : subtree(this))
        for (NSString* key : {TQMDateToStartKey, TQMDateDueKey})
            if (NSDate* date = dateValue(task, key))
                task->setValue_forKey(shifted(date, delta), key);
}

// Tells what the date would become if the task were completed now, without changing the task. The
// result is null if the task doesn't repeat, or if the date is missing and may not be assumed to
// be now. A delta of 0 gives back the date itself.
Ref<NSDate> TQMTask::_nextDateForKey_assignIfMissing(NSString* key, bool assignIfMissing) {
    if (!repeats())
        return nullptr;
    Ref<NSDate> now = make<NSDate>();
    Ref<NSDate> base = dateValue(this, key);
    if (!base && !assignIfMissing)
        return nullptr;
    if (!base)
        base = now;
    return shifted(base, _deltaForNextRepetitionGivenCompletionDate(now));
}

Ref<NSDate> TQMTask::nextStartDate() {
    return _nextDateForKey_assignIfMissing(TQMDateToStartKey,
                                           repetitionMethod() == TQMRepetitionMethodStartAfterCompletion);
}

Ref<NSDate> TQMTask::nextDueDate() {
    int32_t method = repetitionMethod();
    // A missing due date is assumed only where the method would supply one. A fixed task with just
    // a start date has no next due date; with neither date, it is counted from now.
    return _nextDateForKey_assignIfMissing(
        TQMDateDueKey, method == TQMRepetitionMethodDueAfterCompletion ||
                           (method == TQMRepetitionMethodFixed && !dateValue(this, TQMDateToStartKey)));
}

// Copies the task with its project, children and attachments. The dates are not yet shifted and
// the top copy has no parent, so the caller must place it and adjust its dates.
Ref<TQMTask> TQMTask::cloneForRepetition() {
    Ref<TQMTask> copy = cast<TQMTask>(
        VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext(TQMTaskEntityName, editingContext()));
    for (NSString* key : copiedTaskKeys) {
        id value = VYVObjectGetPrimitiveValueForKey(this, key);
        copy->setValue_forKey(value, key);
    }
    // A project and its root task belong together, so the copied task needs a copied project that
    // points to it.
    if (TQMProjectInfo* project = projectInfo()) {
        Ref<TQMProjectInfo> projectCopy = project->cloneForRepetition();
        projectCopy->setValue_forKey(copy, TQMTaskKey);
    }
    Ref<NSArray> children = childrenArray();
    for (NSObject* child : *children) {
        auto* childTask = cast<TQMTask>(child);
        // A cycle of parents would copy without end; a task on one is left out.
        if (!childTask || childTask == this || isDescendantOfObject(childTask))
            continue;
        Ref<TQMTask> childCopy = childTask->cloneForRepetition();
        childCopy->setValue_forKey(copy, TQMParentKey);
    }
    id attachments = valueForKey(TQMAttachmentsKey);
    auto* attachmentSet = cast<NSSet>(attachments.get());
    Ref<NSArray> sourceAttachments = attachmentSet ? attachmentSet->allObjects() : NSArray::array();
    // With no attachments copied there are no references to change, and the note taken over with
    // the other keys stands.
    if (sourceAttachments->count() == 0)
        return copy;
    // Maps each old attachment identifier to that of its copy; it is filled completely before the
    // note is rewritten.
    Ref<NSMutableDictionary> copiedIdentifiers = NSMutableDictionary::dictionary();
    for (NSObject* attachment : *sourceAttachments) {
        auto* source = static_cast<TQMAttachment*>(attachment);
        Ref<TQMAttachment> attachmentCopy = source->cloneForRepetition();
        attachmentCopy->setValue_forKey(copy, TQMTaskKey);
        copiedIdentifiers->setObject_forKey(attachmentCopy->persistentIdentifier(), source->persistentIdentifier());
    }
    // The copy's note refers to the copied attachments.
    id note = noteXMLElement();
    if (auto* element = cast<TQXMLElement>(note.get())) {
        // The callback captures nothing, so the map reaches it through the untyped argument. A
        // reference to something that wasn't copied finds no entry and yields null.
        RKXMLRewriteCellReferences(
            element,
            [](NSString* reference, void* identifiers) -> Ref<NSString> {
                return cast<NSString>(static_cast<NSDictionary*>(identifiers)->objectForKey(reference));
            },
            copiedIdentifiers.get());
        copy->setNoteXMLData(opaqueXMLDataFromTextXMLElement_whitespaceBehavior(element, whitespaceBehaviorForNote()));
    }
    return copy;
}

bool TQMTask::validateRepetitionString_error(id* value, Ref<NSError>* outError) {
    return TQMValidateRepetitionString(value, outError);
}

// Only the repetition string has a check of its own here; other keys, and a null key, go to the
// base class.
bool TQMTask::validateValue_forKey_error(id* value, NSString* key, Ref<NSError>* outError) {
    if (key && key->isEqualToString(TQMRepetitionStringKey))
        return validateRepetitionString_error(value, outError);
    return TQMTreeObject::validateValue_forKey_error(value, key, outError);
}

// Compares by value, so another date object for the same instant causes no update. Otherwise the
// request goes to the top of the tree that the update walks: the containing project, else the
// outermost inbox item, else the task itself.
void TQMTask::storeDateRequestingSummary(NSString* key, NSDate* date) {
    if (sameDate(dateValue(this, key), date))
        return;
    VYVObjectSetPrimitiveValueIfChanged(this, key, date, nullptr);
    if (TQMProjectInfo* project = containingProjectInfoByWalkingUp())
        project->needsSummaryUpdate(NS("task summary date changed"));
    else if (TQMTask* item = containingInboxItem())
        item->needsSummaryUpdate(NS("summary date changed"));
    else
        needsSummaryUpdate(NS("summary date changed"));
}

void TQMTask::setDateToStart(NSDate* date) { storeDateRequestingSummary(TQMDateToStartKey, date); }

void TQMTask::setDateDue(NSDate* date) { storeDateRequestingSummary(TQMDateDueKey, date); }

id TQMTask::flagged() { return VYVObjectGetPrimitiveValueForKey(this, TQMFlaggedKey); }

void TQMTask::setFlagged(NSNumber* flagged) {
    if (!VYVObjectSetPrimitiveValueIfChanged(this, TQMFlaggedKey, flagged, nullptr))
        return;
    // The effective flag is brought up to date right away, apart from the summary update that is
    // only requested on the next line.
    _updateEffectiveFlaggedIfNeeded(true);
    _containingProjectOrContainingInboxItemNeedsSummaryUpdate(NS("task flagged changed"));
}

void TQMTask::setEstimatedMinutes(NSNumber* minutes) {
    id current = VYVObjectGetPrimitiveValueForKey(this, TQMEstimatedMinutesKey);
    if (sameDate(current, minutes))
        return;
    VYVObjectSetPrimitiveValueIfChanged(this, TQMEstimatedMinutesKey, minutes, nullptr);
    _containingProjectOrContainingInboxItemNeedsSummaryUpdate(NS("task estimated minutes changed"));
}

void TQMTask::setEstimatedTimeSpan(TQTimeSpan* span) {
    if (!span) {
        setEstimatedMinutes(nullptr);
        return;
    }
    // Rounds up, so that 61 seconds count as 2 minutes.
    float minutes = std::ceil(span->floatValueInSeconds() / 60.0f);
    int32_t whole = 0;
    // As a float the largest int32 becomes 2147483648, one too many, so the test includes
    // equality; the next smaller float fits and can be converted. Zero, negative and NaN values
    // pass neither test and stay 0.
    if (minutes >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        whole = std::numeric_limits<int32_t>::max();
    else if (minutes > 0)
        whole = static_cast<int32_t>(minutes);
    setEstimatedMinutes(NSNumber::numberWithInt(whole));
}

// Gives 1 for a task flagged itself, 2 for one that only has the effective flag, and 0 for
// neither.
int32_t TQMTask::flaggedEffectiveBooleanState() {
    if (TQMIsTrue(VYVObjectGetPrimitiveValueForKey(this, TQMFlaggedKey)))
        return 1;
    return TQMIsTrue(VYVObjectGetPrimitiveValueForKey(this, TQMEffectiveFlaggedKey)) ? 2 : 0;
}

void TQMTask::setFlaggedEffectiveBooleanState(int32_t state) {
    bool flagged = state != 0;
    // Only the task's own flag can be set: 1 and 2 both turn it on, and 0 on a task that merely
    // has the effective flag changes nothing. A missing flag counts as off, so it isn't replaced
    // by a stored false.
    if (flagged != TQMIsTrue(VYVObjectGetPrimitiveValueForKey(this, TQMFlaggedKey)))
        setFlagged(NSNumber::numberWithBool(flagged));
}

// Asks the outermost inbox item before the project, and does nothing for a task that is in
// neither.
void TQMTask::_containingProjectOrContainingInboxItemNeedsSummaryUpdate(NSString* reason) {
    if (TQMTask* item = containingInboxItem())
        item->needsSummaryUpdate(reason);
    else if (TQMProjectInfo* project = containingProjectInfoByWalkingUp())
        project->needsSummaryUpdate(reason);
}
