/*
 * Works out the numbers behind a section header and turns them into its text. countsForNode
 * chooses a path by the node: the inbox filters a task list, a folder walks its tree and adds up
 * its projects, a project relies mostly on stored totals, and a context takes the length of the
 * node's task list. The due-soon and overdue badges are gathered apart from the count. countText
 * then picks the wording from the view style recorded in the result, so the two functions are
 * meant to be used in that order.
 */
#include "app/Controllers/SectionHeaderCounts.h"

#include <unordered_set>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Controllers/InboxOutlineNode.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "model/TQMTaskAvailability.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSNumber.h"

namespace SectionHeaderCounting {

namespace {

AppController* application() { return AppController_Common::appController(); }

// A value that is not a number reads as 0, so it adds nothing to a sum.
NSInteger integerFor(NSObject* object, NSString* key) {
    auto* number = cast<NSNumber>(object->valueForKey(key).get());
    return number ? number->integerValue() : 0;
}

bool boolFor(NSObject* object, NSString* key) {
    auto* number = cast<NSNumber>(object->valueForKey(key).get());
    return number && number->boolValue();
}

bool statusIs(TQMProjectInfo* project, NSString* word) {
    NSString* status = project->status();
    return status && status->isEqualToString(word);
}

bool isGone(NSObject* object) {
    auto* model = cast<TQMObject>(object);
    return model && model->hasBeenDeletedOrInvalidated();
}

// The actions of the project that are not projects themselves, as the database holds them.
NSInteger countOfAllActions(TQMProjectInfo* project) {
    AppController* app = application();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    if (!context)
        return 0;
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(context->database()->model()->entityNamed(TQMTaskEntityName));
    request->setPredicate(VYVKeyPathEqualToValue(NS("containingProjectInfo"), project));
    Ref<NSError> error;
    Ref<NSMutableArray> tasks = context->executeFetchRequest_error(request, &error);
    // A failed fetch counts as 0, and its error is not passed on.
    if (!tasks)
        return 0;
    NSInteger count = 0;
    // A task with a projectInfo stands for a project and adds 0, so four fetched tasks of which
    // one has it give 3.
    for (const id& task : tasks->objects())
        count += cast<TQMTask>(task.get())->projectInfo() == nullptr;
    return count;
}

void addBadgesForContext(TQMContext* context, SectionHeaderCounts& counts) {
    AppController* app = application();
    TQMDataStoreCaches* caches = app ? app->caches() : nullptr;
    if (!caches)
        return;
    const bool showsParents = caches->settingWrapper() && caches->settingWrapper()->boolForKey(NS("ContextModeShowsParents"));
    Ref<NSSet> tasks = caches->contextToRemainingTasksInRemainingProjectsCacheManager()->allObjectsForSourceObject(context);
    if (!tasks)
        return;
    for (const id& object : *tasks) {
        auto* task = cast<TQMTask>(object.get());
        if (!task)
            continue;
        TQMProjectInfo* project = task->projectInfo();
        // A project holding single actions gets no badge here, even when the setting shows
        // parents.
        if (project && boolFor(project, NS("containsSingletonActions")))
            continue;
        // With the setting off, or without a setting wrapper, only tasks that are neither projects
        // nor parents of other tasks reach the badges.
        if (!showsParents && (project || integerFor(task, NS("childrenCount")) > 0))
            continue;
        // Overdue is tested first, so a task with both flags lands in one badge only. A future
        // start date suppresses due soon but not overdue.
        if (boolFor(task, NS("isOverdue")))
            ++counts.overdue;
        else if (boolFor(task, NS("isDueSoon")) && !boolFor(task, NS("blockedByFutureStartDate")))
            ++counts.dueSoon;
    }
}

}  // namespace

void addCountsForProject(TQMProjectInfo* project, NSInteger style, NSInteger& total, bool countsProject) {
    const bool singletons = boolFor(project, NS("containsSingletonActions"));
    switch (style) {
    case AppViewStyleNext:
    case AppViewStyleAvailable:
        if (!statusIs(project, NS("active")))
            return;
        if (style == AppViewStyleNext) {
            // An ordinary project adds at most one next action, and none when its next task is
            // itself a project. A single-action project without a usable next task falls back on
            // its available total, so 4 available actions add 4.
            auto* next = cast<TQMTask>(project->valueForKey(NS("nextTask")).get());
            if (next && !next->projectInfo())
                total += 1;
            else if (singletons)
                total += integerFor(project, NS("numberOfAvailableTasks"));
        } else {
            total += integerFor(project, NS("numberOfAvailableTasks"));
        }
        // The project counts itself only if it is available in its own right and does not hold
        // single actions. An active, available project with a next action therefore adds 2 when
        // countsProject is set.
        if (countsProject && TQMProjectAvailabilityCode(project) != TQMTaskAvailabilityNotAvailable && !singletons)
            total += 1;
        return;
    case AppViewStyleRemaining:
        if (!statusIs(project, NS("active")) && !statusIs(project, NS("inactive")))
            return;
        // With 5 remaining tasks an ordinary project adds 6 when it counts itself, while a
        // single-action one adds 5.
        total += integerFor(project, NS("numberOfRemainingTasks")) + (countsProject && !singletons ? 1 : 0);
        return;
    case AppViewStyleAll:
        total += countOfAllActions(project) + (countsProject && !singletons ? 1 : 0);
        return;
    default:
        return;
    }
}

void addCountsForFolder(TQMFolder* start, NSInteger style, NSInteger& total) {
    AppController* app = application();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    if (!context)
        return;
    // A work list rather than recursion; a folder met twice (a cycle from synced edits) counts once.
    std::vector<TQMFolder*> work{start};
    // Folders are marked when taken off the list, not when pushed, so one may wait there twice;
    // the second copy is dropped before its children are read.
    std::unordered_set<TQMFolder*> visited;
    while (!work.empty()) {
        TQMFolder* folder = work.back();
        work.pop_back();
        if (!visited.insert(folder).second)
            continue;
        // Skipping an inactive folder drops its whole subtree, but only under Remaining. The other
        // styles go on into it and leave the decision to addCountsForProject.
        if (style == AppViewStyleRemaining && !boolFor(folder, NS("active")))
            continue;
        Ref<NSMutableArray> children = TQMFolderChildrenSortedByRank(context, folder);
        if (!children)
            continue;
        for (const id& child : children->objects()) {
            if (auto* subfolder = cast<TQMFolder>(child.get()))
                work.push_back(subfolder);
            else if (auto* project = cast<TQMProjectInfo>(child.get()))
                addCountsForProject(project, style, total, true);
        }
    }
}

NSInteger countForInboxItems(NSArray* actions, NSInteger style) {
    NSInteger count = 0;
    for (const id& object : actions->objects()) {
        // Tested first, so that no key or availability is read from a deleted or invalidated
        // object.
        if (isGone(object.get()))
            continue;
        if (style == AppViewStyleNext || style == AppViewStyleAvailable) {
            auto* task = cast<TQMTask>(object.get());
            if (!task)
                continue;
            const TQMTaskAvailability code = TQMTaskAvailabilityCode(task);
            // Only a parent can be left out for its availability; a task without children counts
            // even when it is not available. An unavailable group, an unavailable single action
            // and an available one give 2.
            if (integerFor(task, NS("childrenCount")) != 0 && (code == TQMTaskAvailabilityNotAvailable ||
                                                              code == TQMTaskAvailabilityCompleted))
                continue;
        }
        ++count;
    }
    return count;
}

SectionHeaderCounts countsForNode(OutlineNode* node, NSInteger listStyle) {
    SectionHeaderCounts counts;
    AppController* app = application();
    NSObject* object = node->representedObject();
    if (InboxOutlineNode::isInboxOutlineNode(node)) {
        counts.isInbox = true;
        // The inbox has a view style of its own, so listStyle plays no part here.
        counts.viewStyle = app ? app->inboxViewStyle() : AppViewStyleRemaining;
        counts.count = node->tasks() ? countForInboxItems(node->tasks(), counts.viewStyle) : 0;
        // The badges come from a separate list that the style filter above does not touch, so they
        // need not add up to the count.
        if (Ref<NSArray> remaining = app ? app->flattenedRemainingInboxTasks() : nullptr) {
            for (const id& task : remaining->objects()) {
                const TQMTaskAvailability code = TQMTaskAvailabilityCode(cast<TQMTask>(task.get()));
                counts.overdue += code == TQMTaskAvailabilityOverdue;
                counts.dueSoon += code == TQMTaskAvailabilityDueSoon;
            }
        }
        return counts;
    }
    counts.viewStyle = listStyle;
    if (auto* folder = cast<TQMFolder>(object)) {
        addCountsForFolder(folder, listStyle, counts.count);
        counts.dueSoon = integerFor(folder, NS("numberOfDueSoonTasks"));
        counts.overdue = integerFor(folder, NS("numberOfOverdueTasks"));
    } else if (auto* project = cast<TQMProjectInfo>(object)) {
        // The header already stands for the project, so it is left out of the count here, whereas
        // a folder includes each project it reaches.
        addCountsForProject(project, listStyle, counts.count, false);
        counts.dueSoon = integerFor(project, NS("numberOfDueSoonTasks"));
        counts.overdue = integerFor(project, NS("numberOfOverdueTasks"));
        // The project's own task is shown through a flag instead of the badge. With a stored
        // overdue total of 3 and the project itself overdue, the badge becomes 2 and
        // projectOverdue is set.
        if (TQMTask* own = project->task()) {
            const TQMTaskAvailability code = TQMTaskAvailabilityCode(own);
            if (code == TQMTaskAvailabilityDueSoon) {
                --counts.dueSoon;
                counts.projectDueSoon = true;
            } else if (code == TQMTaskAvailabilityOverdue) {
                --counts.overdue;
                counts.projectOverdue = true;
            }
        }
    } else if (auto* context = cast<TQMContext>(object)) {
        // The node's task list is counted as it stands; for a context the view style affects only
        // the wording.
        counts.count = node->tasks() ? static_cast<NSInteger>(node->tasks()->count()) : 0;
        addBadgesForContext(context, counts);
    } else {
        // Any other object keeps a count of 0, which countText words as "no actions".
        counts.viewStyle = AppViewStyleAll;
    }
    return counts;
}

Ref<NSString> countText(const SectionHeaderCounts& counts) {
    const NSInteger n = counts.count;
    // The count is narrowed to int because the formats use %d, which must match the variadic
    // argument.
    auto numbered = [n](NSString* format) { return NSString::stringWithFormat(AppLocalizedString(format).get(), int(n)); };
    auto none = [&counts](NSString* elsewhere) {
        return AppLocalizedString(counts.isInbox ? NS("no items") : elsewhere);
    };
    switch (counts.viewStyle) {
    case AppViewStyleNext:
        if (n == 1)
            return AppLocalizedString(NS("1 next action"));
        // Next has its own singular and ignores isInbox, so an empty inbox reads "no next actions"
        // here but "no items" under the other three styles.
        return n == 0 ? AppLocalizedString(NS("no next actions")) : numbered(NS("%d next actions"));
    case AppViewStyleAvailable:
        return n >= 1 ? numbered(NS("%d available")) : none(NS("no available items"));
    case AppViewStyleRemaining:
        return n >= 1 ? numbered(NS("%d remaining")) : none(NS("no remaining items"));
    case AppViewStyleAll:
        return n >= 1 ? numbered(NS("%d total")) : none(NS("no actions"));
    default:
        return NS("");
    }
}

}  // namespace SectionHeaderCounting
