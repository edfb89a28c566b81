/*
 * Builds the predicates that select due-soon and overdue tasks among the remaining ones, with or
 * without the inbox. Both place the shared remaining-task conditions between their own leading and
 * trailing ones and join everything with "and". Each combination is built on first use and then
 * kept, so later callers get the same object.
 */
#include "model/TQMTaskPredicates.h"

#include "model/TQMModelKeys.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSCompoundPredicate.h"

namespace {

Ref<NSPredicate> isNil(NSString* keyPath) { return VYVKeyPathEqualToValue(keyPath, nullptr); }

// The conditions before and after the remaining-task ones, all joined by "and".
NSPredicate* makeTaskPredicate(std::initializer_list<NSPredicate*> leading, TQMRemainingTaskVariant variant,
                               std::initializer_list<NSPredicate*> trailing) {
    Ref<NSMutableArray> predicates = NSMutableArray::array();
    for (NSPredicate* predicate : leading)
        predicates->addObject(predicate);
    TQMAddRemainingTaskSubpredicates(predicates, variant);
    for (NSPredicate* predicate : trailing)
        predicates->addObject(predicate);
    // Gives up the local reference so the predicate outlives this call; the callers keep the
    // result in statics for good.
    return NSCompoundPredicate::andPredicateWithSubpredicates(predicates).leakRef();
}

// Any other value is handled as the variant with the inbox.
bool isProjectsOnly(TQMRemainingTaskVariant variant) { return variant == TQMRemainingTaskVariantProjectsOnly; }

}  // namespace

void TQMAddRemainingTaskSubpredicates(NSMutableArray* predicates, TQMRemainingTaskVariant variant) {
    predicates->addObject(isNil(TQMDateCompletedKey));
    if (isProjectsOnly(variant)) {
        predicates->addObject(VYVKeyPathIsTrue(TQMEffectiveContainingProjectInfoActiveKey));
        predicates->addObject(VYVKeyPathIsFalse(TQMInInboxKey));
    } else {
        // An inbox task passes here without an active containing project, which the projects-only
        // branch demands.
        predicates->addObject(
            VYVOrPredicates(VYVKeyPathIsTrue(TQMInInboxKey), VYVKeyPathIsTrue(TQMEffectiveContainingProjectInfoActiveKey)));
    }
    // Leaves out the root tasks of single-actions projects: such a root has a project info and a
    // true singletons value, so both halves fail. Actions inside pass through the first half,
    // roots of other projects through the second.
    predicates->addObject(
        VYVOrPredicates(isNil(TQMProjectInfoKey), VYVKeyPathIsFalse(TQMContainingProjectContainsSingletonsKey)));
}

NSPredicate* TQMDueSoonTaskPredicate(TQMRemainingTaskVariant variant) {
    auto make = [](TQMRemainingTaskVariant remaining) {
        // Overdue tasks are excluded so that no task matches both predicates.
        return makeTaskPredicate({VYVKeyPathIsTrue(TQMIsDueSoonKey), VYVKeyPathIsFalse(TQMIsOverdueKey)}, remaining,
                                 {VYVKeyPathIsFalse(TQMBlockedByFutureStartDateKey)});
    };
    if (isProjectsOnly(variant)) {
        // Each variant needs its own static, since a shared one would stay fixed to whichever
        // variant was asked for first.
        static NSPredicate* const projectsOnly = make(TQMRemainingTaskVariantProjectsOnly);
        return projectsOnly;
    }
    static NSPredicate* const withInbox = make(TQMRemainingTaskVariantWithInbox);
    return withInbox;
}

NSPredicate* TQMOverdueTaskPredicate(TQMRemainingTaskVariant variant) {
    auto make = [](TQMRemainingTaskVariant remaining) {
        // Unlike the due-soon predicate, this one sets no start date condition, so an overdue task
        // blocked by a future start still matches.
        return makeTaskPredicate({VYVKeyPathIsTrue(TQMIsOverdueKey)}, remaining, {});
    };
    if (isProjectsOnly(variant)) {
        static NSPredicate* const projectsOnly = make(TQMRemainingTaskVariantProjectsOnly);
        return projectsOnly;
    }
    static NSPredicate* const withInbox = make(TQMRemainingTaskVariantWithInbox);
    return withInbox;
}
