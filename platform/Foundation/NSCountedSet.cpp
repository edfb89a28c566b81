#include "platform/Foundation/NSCountedSet.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(NSCountedSet, NSMutableSet)

// A member's entry holds its count as a number, or nothing for a count of one, which is what an
// entry that the set's plain insertion made holds.
namespace {

NSUInteger countOfEntry(const OrderedObjectTable::Entry* entry) {
    if (!entry)
        return 0;
    return entry->value ? static_cast<NSNumber*>(entry->value.get())->unsignedIntValue() : 1;
}

}  // namespace

void NSCountedSet::addObject(NSObject* object) {
    const OrderedObjectTable::Entry* entry = _table.find(object);
    if (!entry) {
        insert(object);
        return;
    }
    _table.set(entry->key, NSNumber::numberWithUnsignedInt(countOfEntry(entry) + 1));
}

void NSCountedSet::removeObject(NSObject* object) {
    const OrderedObjectTable::Entry* entry = object ? _table.find(object) : nullptr;
    if (!entry)
        return;
    NSUInteger count = countOfEntry(entry);
    if (count <= 1)
        _table.remove(object);
    else
        _table.set(entry->key, count == 2 ? nullptr : NSNumber::numberWithUnsignedInt(count - 1));
}

NSUInteger NSCountedSet::countForObject(NSObject* object) const {
    return object ? countOfEntry(_table.find(object)) : 0;
}

id NSCountedSet::copy() { return make<NSCountedSet>(_table); }
