/*
 * Decides which contexts count as nearby and puts contexts into a repeatable order. Both orderings
 * collect their input into a vector, dropping objects of another class, then stable-sort it and
 * copy it into a new array. Persistent identifiers settle ties, which matters because a set yields
 * its members in no fixed order.
 */
#include "app/Nearby/NearbyPreferences.h"

#include <algorithm>
#include <vector>

#include "app/Nearby/NearContext.h"
#include "app/Nearby/NearbyAppDelegate.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

namespace {

Ref<NSString> identifierOf(NearContext* nearContext) {
    TQMContext* context = nearContext ? nearContext->context() : nullptr;
    return context ? cast<NSString>(context->valueForKey(TQMPersistentIdentifierKey)) : nullptr;
}

// Missing identifiers sort last. Two missing ones compare false both ways, so the stable sort
// treats them as equal and keeps their order.
bool identifierBefore(NSString* first, NSString* second) {
    if (!first || !second)
        return first && !second;
    return first->compare(second) == NSOrderedAscending;
}

}  // namespace

bool NearContextIsWithinDistanceLimit(NearContext* nearContext) {
    const float limit = TQPreferenceWrapper::sharedPreferenceWrapper()->floatForKey(NearbyDistanceLimitKey);
    // Metres become kilometres: 2500 gives 2.5, which passes a limit of 2.5 but not one of 2. A
    // null context is never within the limit.
    return nearContext && nearContext->distance() / 1000 <= limit;
}

Ref<NSArray> NearContextsInDisplayOrder(NSArray* nearContexts) {
    // Holds the identifier beside its context, so that it is read once and not on each comparison.
    struct Keyed {
        Ref<NSString> identifier;
        Ref<NearContext> nearContext;
    };
    std::vector<Keyed> keyed;
    if (nearContexts)
        for (const id& object : *nearContexts)
            if (auto* nearContext = cast<NearContext>(object.get()))
                keyed.push_back({identifierOf(nearContext), nearContext});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& first, const Keyed& second) {
        return identifierBefore(first.identifier.get(), second.identifier.get());
    });
    Ref<NSMutableArray> byIdentifier = NSMutableArray::array();
    for (const Keyed& item : keyed)
        byIdentifier->addObject(item.nearContext.get());
    // The identifier order survives only among contexts that the distance sort leaves in the order
    // given.
    return NearContextsSortedByDistance(byIdentifier.get());
}

NSUInteger NearbyAvailableTaskCount(TQMContext* context) {
    NearbyAppDelegate* delegate = NearbyAppDelegate::current();
    Ref<NSArray> tasks = delegate && context ? delegate->availableTasksInContext(context) : nullptr;
    return tasks ? tasks->count() : 0;
}

Ref<NSArray> NearbyChildContexts(TQMContext* context) {
    std::vector<Ref<TQMContext>> children;
    if (context)
        if (Ref<NSSet> all = context->allChildrenRelationshipCacheManager()->allObjectsForSourceObject(context))
            for (const id& child : *all)
                if (auto* childContext = cast<TQMContext>(child.get()))
                    children.push_back(childContext);
    // A missing or non-numeric rank counts as 0, so such a child comes before those with positive
    // ranks.
    const auto rankOf = [](TQMContext* context) {
        Ref<NSNumber> rank = cast<NSNumber>(context->valueForKey(TQMRankKey));
        return rank ? rank->longLongValue() : 0;
    };
    std::stable_sort(children.begin(), children.end(), [&](const Ref<TQMContext>& first, const Ref<TQMContext>& second) {
        if (rankOf(first.get()) != rankOf(second.get()))
            return rankOf(first.get()) < rankOf(second.get());
        // Reached on equal ranks only: ranks 2, 1, 1 with identifiers "a", "c", "b" give "b", "c",
        // "a".
        return identifierBefore(cast<NSString>(first->valueForKey(TQMPersistentIdentifierKey)).get(),
                                cast<NSString>(second->valueForKey(TQMPersistentIdentifierKey)).get());
    });
    Ref<NSMutableArray> ordered = NSMutableArray::array();
    for (const Ref<TQMContext>& child : children)
        ordered->addObject(child.get());
    return ordered;
}
