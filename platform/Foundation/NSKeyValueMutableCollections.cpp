/*
 * Edits an object's array or set through a proxy that keeps the owner and the key, not the
 * collection, and so reads the current value for each operation. The two key path functions at the
 * end build the proxies. Array edits go straight to changeHeldCollection, which either edits in
 * place between two notices or sends a changed copy through the setter; set edits try the owner's
 * accessors first. In place, the first notice has to precede the edit, because observing reads the
 * old state then.
 */
#include "platform/Foundation/NSKeyValueMutableCollections.h"

#include <cctype>
#include <string>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(NSKeyValueMutableArray, NSObject)
VORN_DEFINE_CLASS(NSKeyValueMutableSet, NSObject)

namespace {

// The object that the keys before the last lead to, and the last key.
std::pair<id, Ref<NSString>> splitKeyPath(NSObject* object, NSString* keyPath) {
    // Searching from the end splits "a.b.c" into "a.b" and "c": the first part is resolved now,
    // the last key is left to the proxy.
    NSRange dot = keyPath->rangeOfString_options(NS("."), NSBackwardsSearch);
    if (dot.location == static_cast<NSUInteger>(NSNotFound))
        return {object, keyPath};
    return {object->valueForKeyPath(keyPath->substringToIndex(dot.location)),
            keyPath->substringFromIndex(dot.location + 1)};
}

// Changes the collection held under the key in place between the notices, or a mutable copy
// of it that then replaces it through the setter.
template <class Mutable, class Held, class Announce, class Change>
void changeHeldCollection(NSObject* object, NSString* key, Held* current, Announce announce, Change change) {
    // The type of the value held decides the route, and held keeps that collection alive while
    // observers run in the notices.
    if (auto held = cast<Mutable>(object->valueForKey(key))) {
        announce(true);
        change(held.get());
        announce(false);
    } else {
        // The edit goes to a private copy, so the old collection is still intact when the setter
        // announces its change. No notice is sent from here, as that would report the change
        // twice.
        Ref<Mutable> changed = cast<Mutable>(current->mutableCopy());
        change(changed.get());
        object->setValue_forKey(changed->copy(), key);
    }
}

// Changes the set through the class's own accessors for the key when it registers them by
// name: "add<Key>:" and "remove<Key>:" take a set, "add<Key>Object:" and "remove<Key>Object:"
// one member. Accessors announce their changes themselves, as setters do.
bool mutateThroughAccessors(NSObject* object, NSString* key, NSKeyValueSetMutationKind kind, NSSet* objects) {
    std::string name = key->UTF8String();
    if (name.empty())
        return false;
    // For the key "members" a union tries "addMembers:" and then "addMembersObject:". The cast to
    // unsigned char is needed because toupper is undefined for negative char values.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    std::string verb = kind == NSKeyValueUnionSetMutation ? "add" : "remove";
    std::string setAccessor = verb + name + ":";
    if (respondsToSelector(object, setAccessor)) {
        sendMessage<void>(object, setAccessor, objects);
        return true;
    }
    std::string memberAccessor = verb + name + "Object:";
    if (!respondsToSelector(object, memberAccessor))
        return false;
    // Null objects make no member calls, yet the change still counts as handled and the function
    // returns true.
    Ref<NSArray> members = objects ? objects->allObjects() : nullptr;
    if (members) {
        for (const id& member : *members)
            sendMessage<void>(object, memberAccessor, member.get());
    }
    return true;
}

}  // namespace

NSKeyValueMutableArray::NSKeyValueMutableArray(NSObject* object, NSString* key) : _object(object), _key(key) {}

Ref<NSArray> NSKeyValueMutableArray::array() const {
    // A null value, or one that is not an array, reads as empty, so changeHeldCollection gets a
    // collection to copy even when the field is null.
    Ref<NSArray> held = cast<NSArray>(_object->valueForKey(_key));
    return held ? held : NSArray::array();
}

void NSKeyValueMutableArray::change(NSKeyValueChange kind, NSIndexSet* indexes,
                                    const std::function<void(NSMutableArray*)>& change) {
    // The temporary returned by array() lives until this call ends, which keeps the raw pointer
    // passed as current valid throughout.
    changeHeldCollection<NSMutableArray>(
        _object, _key, array().get(),
        [&](bool before) {
            if (before)
                _object->willChange_valuesAtIndexes_forKey(kind, indexes, _key);
            else
                _object->didChange_valuesAtIndexes_forKey(kind, indexes, _key);
        },
        change);
}

void NSKeyValueMutableArray::insertObjects_atIndexes(NSArray* objects, NSIndexSet* indexes) {
    // Checked before any notice goes out, so a refused call leaves no will-change waiting for its
    // partner.
    if (!objects || !indexes || objects->count() != indexes->count())
        NSException::raise(NSInvalidArgumentException, NS("insertObjects:atIndexes: needs one index per object"));
    change(NSKeyValueChangeInsertion, indexes, [&](NSMutableArray* array) {
        NSUInteger next = 0;
        // Ascending order puts each object at its final index: x and y at 0 and 3 of a,b,c give
        // x,a,b,c and then x,a,b,y,c.
        for (NSRange range : indexes->ranges()) {
            for (NSUInteger index = range.location; index < NSMaxRange(range); ++index)
                array->insertObject_atIndex(objects->objectAtIndex(next++), index);
        }
    });
}

void NSKeyValueMutableArray::removeObjectsAtIndexes(NSIndexSet* indexes) {
    if (!indexes)
        return;
    change(NSKeyValueChangeRemoval, indexes, [&](NSMutableArray* array) {
        // Going from the highest index down keeps the lower ones valid: removing 1, 2 and 4 from
        // x,a,b,y,c takes c, then b, then a, and leaves x,y.
        for (auto range = indexes->ranges().rbegin(); range != indexes->ranges().rend(); ++range) {
            // The counter stays one above the index removed, so a range starting at 0 ends without
            // the unsigned value wrapping.
            for (NSUInteger index = NSMaxRange(*range); index > range->location; --index)
                array->removeObjectAtIndex(index - 1);
        }
    });
}

NSKeyValueMutableSet::NSKeyValueMutableSet(NSObject* object, NSString* key) : _object(object), _key(key) {}

Ref<NSSet> NSKeyValueMutableSet::set() const {
    Ref<NSSet> held = cast<NSSet>(_object->valueForKey(_key));
    return held ? held : NSSet::set();
}

void NSKeyValueMutableSet::mutate(NSKeyValueSetMutationKind kind, NSSet* objects) {
    if (mutateThroughAccessors(_object, _key, kind, objects))
        return;
    // The notices carry the set as given; observing works out which members really change, so the
    // held set must still be unedited at the first notice.
    changeHeldCollection<NSMutableSet>(
        _object, _key, set().get(),
        [&](bool before) {
            if (before)
                _object->willChangeValueForKey_withSetMutation_usingObjects(_key, kind, objects);
            else
                _object->didChangeValueForKey_withSetMutation_usingObjects(_key, kind, objects);
        },
        [&](NSMutableSet* set) {
            if (kind == NSKeyValueUnionSetMutation)
                set->unionSet(objects);
            else
                set->minusSet(objects);
        });
}

void NSKeyValueMutableSet::unionSet(NSSet* objects) { mutate(NSKeyValueUnionSetMutation, objects); }

void NSKeyValueMutableSet::minusSet(NSSet* objects) { mutate(NSKeyValueMinusSetMutation, objects); }

Ref<NSKeyValueMutableArray> mutableArrayValueForKeyPath(NSObject* object, NSString* keyPath) {
    auto [owner, key] = splitKeyPath(object, keyPath);
    return owner ? make<NSKeyValueMutableArray>(owner, key) : nullptr;
}

Ref<NSKeyValueMutableSet> mutableSetValueForKeyPath(NSObject* object, NSString* keyPath) {
    auto [owner, key] = splitKeyPath(object, keyPath);
    return owner ? make<NSKeyValueMutableSet>(owner, key) : nullptr;
}
