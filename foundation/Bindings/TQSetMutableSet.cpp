/*
 * Brings a set under a key to new contents by working out the added and the removed members.
 * TQSetMutableSet edits the field itself between will and did calls, while
 * TQUpdateMutableSetValueForKey leaves storage and notices to the proxy. In both, additions come
 * before removals and an empty difference is skipped.
 */
#include "foundation/Bindings/TQSetMutableSet.h"

#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSKeyValueMutableCollections.h"
#include "platform/Foundation/NSKeyValueObserving.h"

namespace {

Ref<NSMutableSet> difference(NSSet* from, NSSet* without) {
    Ref<NSMutableSet> result = NSMutableSet::setWithSet(from);
    if (without)
        result->minusSet(without);
    return result;
}

}  // namespace

void TQSetMutableSet(NSObject* object, NSString* key, Ref<NSMutableSet>* field, NSSet* newSet) {
    if (!field)
        NSException::raise_format(NSInvalidArgumentException, NS("Must pass a non-NULL ivar pointer to %s."),
                                  "void TQSetMutableSet(id, NSString *, NSMutableSet **, NSSet *)");
    NSMutableSet* current = *field;
    // Two empty sets share nothing, so they too get a new set and a notice.
    if (!current || !newSet || !current->intersectsSet(newSet)) {
        object->willChangeValueForKey(key);
        *field = NSMutableSet::setWithSet(newSet);
        object->didChangeValueForKey(key);
        return;
    }
    // Both are separate copies, so the will and did calls name the same members. From {a,b} to
    // {b,c}, added is {c} and removed {a}.
    Ref<NSMutableSet> added = difference(newSet, current);
    Ref<NSMutableSet> removed = difference(current, newSet);
    if (added->count()) {
        object->willChangeValueForKey_withSetMutation_usingObjects(key, NSKeyValueUnionSetMutation, added);
        current->unionSet(added);
        object->didChangeValueForKey_withSetMutation_usingObjects(key, NSKeyValueUnionSetMutation, added);
    }
    if (removed->count()) {
        object->willChangeValueForKey_withSetMutation_usingObjects(key, NSKeyValueMinusSetMutation, removed);
        current->minusSet(removed);
        object->didChangeValueForKey_withSetMutation_usingObjects(key, NSKeyValueMinusSetMutation, removed);
    }
}

void TQUpdateMutableSetValueForKey(NSObject* object, NSString* key, NSSet* oldSet, NSSet* newSet) {
    Ref<NSKeyValueMutableSet> proxy = mutableSetValueForKeyPath(object, key);
    // Measured against oldSet as given, not against what the proxy holds.
    Ref<NSMutableSet> added = difference(newSet, oldSet);
    if (added->count())
        proxy->unionSet(added);
    Ref<NSMutableSet> removed = difference(oldSet, newSet);
    if (removed->count())
        proxy->minusSet(removed);
}
