/*
 * Maps, sorts, filters and searches sets by walking an array of the members taken at the start of
 * the call. The set may therefore change during a walk, and the walk still visits the members it
 * began with. A null set gives null, or no calls at all when a function is applied.
 */
#include "foundation/OpenStepExtensions/NSSet+TQExtensions.h"

#include "foundation/OpenStepExtensions/NSMutableArray+TQExtensions.h"
#include "foundation/OpenStepExtensions/TQAnswerSetBuilder.h"
#include "foundation/OpenStepExtensions/TQArrayWalk.h"

namespace {

// The members as they are now, so that a block or an operation that changes the set does not
// disturb the walk.
Ref<NSArray> members(NSSet* set) { return set->allObjects(); }

}  // namespace

Ref<NSSet> setByPerformingSelector(NSSet* self, SEL selector) {
    if (!self)
        return nullptr;
    TQAnswerSetBuilder builder;
    TQWalkArray(members(self), [&](NSObject* member, NSUInteger) { builder.add(sendMessage<id>(member, selector)); });
    return builder.result();
}

// Each member goes into its place in an array that is already sorted: 3, 1, 2 grows as [3], [1,
// 3], [1, 2, 3].
Ref<NSMutableArray> sortedArrayUsingSelector(NSSet* self, SEL comparison) {
    if (!self)
        return nullptr;
    auto sorted = NSMutableArray::array();
    TQWalkArray(members(self),
                [&](NSObject* member, NSUInteger) { insertObject_inArraySortedUsingSelector(sorted, member, comparison); });
    return sorted;
}

void applyFunction_context(NSSet* self, TQApplierFunction function, void* context) {
    // The array overload does the work; the temporary array lives until that call returns.
    if (self)
        applyFunction_context(members(self).get(), function, context);
}

NSObject* any(NSSet* self, const std::function<bool(NSObject*)>& predicate) {
    if (!self)
        return nullptr;
    NSObject* found = nullptr;
    TQWalkArray(members(self), [&](NSObject* member, NSUInteger) {
        if (predicate(member))
            found = member;
        // Answering false ends the walk, so the predicate is not asked again after the first
        // match.
        return !found;
    });
    return found;
}

Ref<NSMutableSet> select(NSSet* self, const std::function<bool(NSObject*)>& predicate) {
    if (!self)
        return nullptr;
    auto selected = NSMutableSet::set();
    TQWalkArray(members(self), [&](NSObject* member, NSUInteger) {
        if (predicate(member))
            selected->addObject(member);
    });
    return selected;
}
