/*
 * Keeps distinct objects as the keys of an ordered table and answers membership, comparison and
 * set algebra through lookups in it. Additions go through insert(), which rejects null. The
 * mutable class works on the same inherited table, and its operations avoid changing that table
 * while iterating over it. Copies that need a new set hand the whole table to a constructor
 * instead of inserting member by member.
 */
#include "platform/Foundation/NSSet.h"

#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/CollectionDescription.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSSet, NSObject)
VORN_DEFINE_CLASS(NSMutableSet, NSSet)

void NSSet::insert(NSObject* object) {
    if (!object)
        NSException::raise(NSInvalidArgumentException,
                           NSString::stringWithFormat(NS("-[%s addObject:]: object cannot be nil"), objectClass()->name()));
    _table.insert(object);
}

Ref<NSSet> NSSet::set() { return make<NSSet>(); }

Ref<NSSet> NSSet::setWithObject(NSObject* object) {
    auto set = make<NSSet>();
    set->insert(object);
    return set;
}

Ref<NSSet> NSSet::setWithObjects(std::initializer_list<id> objects) {
    auto set = make<NSSet>();
    for (const id& object : objects)
        set->insert(object);
    return set;
}

Ref<NSSet> NSSet::setWithArray(NSArray* array) {
    auto set = make<NSSet>();
    if (array) {
        for (const id& object : *array)
            set->insert(object);
    }
    return set;
}

// The result is a plain NSSet even when the other set is mutable, and a null set gives an empty
// one.
Ref<NSSet> NSSet::setWithSet(NSSet* other) { return other ? make<NSSet>(other->_table) : make<NSSet>(); }

// Returns the stored key, which can be a different instance from the equal object passed in.
NSObject* NSSet::member(NSObject* object) const {
    const OrderedObjectTable::Entry* entry = _table.find(object);
    return entry ? entry->key.get() : nullptr;
}

NSObject* NSSet::anyObject() const { return count() ? (*_table.begin()).key.get() : nullptr; }

Ref<NSArray> NSSet::allObjects() const {
    auto objects = NSMutableArray::array();
    for (const id& object : *this)
        objects->addObject(object);
    return objects;
}

// Members are distinct, so equal counts and one-way containment already prove equality, with no
// second pass in the other direction.
bool NSSet::isEqualToSet(NSSet* other) const { return other && other->count() == count() && isSubsetOfSet(other); }

bool NSSet::isSubsetOfSet(NSSet* other) const {
    if (!other)
        return count() == 0;
    for (const id& object : *this) {
        if (!other->containsObject(object))
            return false;
    }
    return true;
}

bool NSSet::intersectsSet(NSSet* other) const {
    if (!other)
        return false;
    for (const id& object : *this) {
        if (other->containsObject(object))
            return true;
    }
    return false;
}

Ref<NSSet> NSSet::setByAddingObject(NSObject* object) {
    auto set = make<NSSet>(_table);
    set->insert(object);
    return set;
}

Ref<NSString> NSSet::description() { return descriptionWithLocale_indent(nullptr, 0); }

Ref<NSString> NSSet::descriptionWithLocale_indent(NSObject* locale, NSUInteger level) {
    std::u16string text = u"{(";
    NSUInteger remaining = count();
    if (remaining)
        text += u"\n";
    for (const id& object : *this) {
        text += collectionIndent(level + 1) + collectionMemberDescription(object, locale, level + 1);
        // The countdown picks the separator: with two members it is 1 after the first, giving a
        // comma, and 0 after the last, giving only the line end.
        text += --remaining ? u",\n" : u"\n";
    }
    text += (count() ? collectionIndent(level) : u"") + u")}";
    return NSString::stringWithUTF16(std::move(text));
}

bool NSSet::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* set = cast<NSSet>(other);
    return set && isEqualToSet(set);
}

id NSSet::copy() { return this; }

id NSSet::mutableCopy() { return make<NSMutableSet>(_table); }

Ref<NSMutableSet> NSMutableSet::set() { return make<NSMutableSet>(); }

Ref<NSMutableSet> NSMutableSet::setWithArray(NSArray* array) {
    auto set = make<NSMutableSet>();
    set->addObjectsFromArray(array);
    return set;
}

Ref<NSMutableSet> NSMutableSet::setWithSet(NSSet* other) {
    auto set = make<NSMutableSet>();
    set->unionSet(other);
    return set;
}

void NSMutableSet::addObject(NSObject* object) { insert(object); }

void NSMutableSet::addObjectsFromArray(NSArray* array) {
    if (!array)
        return;
    for (const id& object : *array)
        insert(object);
}

void NSMutableSet::unionSet(NSSet* other) {
    // A union with itself adds nothing, and the loop would insert into the table it is iterating.
    if (!other || other == this)
        return;
    for (const id& object : *other)
        insert(object);
}

void NSMutableSet::minusSet(NSSet* other) {
    if (!other)
        return;
    // Removing the set from itself leaves nothing; clearing directly avoids removing entries from
    // the table under iteration.
    if (other == this) {
        removeAllObjects();
        return;
    }
    for (const id& object : *other)
        _table.remove(object);
}

void NSMutableSet::intersectSet(NSSet* other) {
    // Members to drop are gathered first and removed after the walk, so the iteration never sees
    // the table change. A null set shares no member, so every member goes.
    std::vector<id> removed;
    for (const id& object : *this) {
        if (!other || !other->containsObject(object))
            removed.push_back(object);
    }
    for (const id& object : removed)
        _table.remove(object);
}

// A mutable set can change later, so unlike the base class it cannot return itself and makes an
// immutable set from its table.
id NSMutableSet::copy() { return make<NSSet>(_table); }
