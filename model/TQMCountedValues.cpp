/*
 * Adds values to and removes them from a counted set, and tells observers of the owner's "values"
 * key only about the distinct values that appear or vanish. Both functions work out that set
 * first, then change the counts and run alongside between the will and did calls.
 */
#include "model/TQMCountedValues.h"

namespace {

NSString* const kValuesKey = NS("values");

void changeAnnounced(NSObject* owner, NSKeyValueSetMutationKind kind, NSSet* changing,
                     const std::function<void()>& change) {
    // A change of counts alone stays silent, but change still runs.
    bool announce = changing->count() > 0;
    if (announce)
        owner->willChangeValueForKey_withSetMutation_usingObjects(kValuesKey, kind, changing);
    change();
    if (announce)
        owner->didChangeValueForKey_withSetMutation_usingObjects(kValuesKey, kind, changing);
}

}  // namespace

void TQMAddCountedValues(NSObject* owner, NSCountedSet* counts, const std::vector<id>& values,
                         const std::function<void()>& alongside) {
    Ref<NSMutableSet> appearing = NSMutableSet::set();
    for (const id& value : values) {
        if (!counts->containsObject(value))
            appearing->addObject(value);
    }
    changeAnnounced(owner, NSKeyValueUnionSetMutation, appearing, [&] {
        for (const id& value : values)
            counts->addObject(value);
        if (alongside)
            alongside();
    });
}

void TQMRemoveCountedValues(NSObject* owner, NSCountedSet* counts, const std::vector<id>& values,
                            const std::function<void()>& alongside) {
    Ref<NSCountedSet> removedCounts = NSCountedSet::set();
    Ref<NSMutableSet> vanishing = NSMutableSet::set();
    for (const id& value : values) {
        removedCounts->addObject(value);
        // Equal when the last held copy goes: with x held twice, removing it twice matches at the
        // second step, 2 == 2, while removing it once leaves 1 against 2 and announces nothing.
        if (removedCounts->countForObject(value) == counts->countForObject(value))
            vanishing->addObject(value);
    }
    changeAnnounced(owner, NSKeyValueMinusSetMutation, vanishing, [&] {
        for (const id& value : values)
            counts->removeObject(value);
        if (alongside)
            alongside();
    });
}
