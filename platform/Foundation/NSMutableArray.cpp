/*
 * Adds the editing operations to NSArray, working directly on the vector of retained members it
 * inherits. Single-member edits check the object and the index before they touch the vector, so a
 * refused call leaves the array as it was. Sorting and replacing the whole content build a
 * separate vector and move it in at the end.
 */
#include "platform/Foundation/NSMutableArray.h"

#include <algorithm>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSSortDescriptor.h"

VORN_DEFINE_CLASS(NSMutableArray, NSArray)

Ref<NSMutableArray> NSMutableArray::array() { return make<NSMutableArray>(); }

// A null array gives an empty one.
Ref<NSMutableArray> NSMutableArray::arrayWithArray(NSArray* array) {
    return make<NSMutableArray>(array ? array->objects() : std::vector<id>());
}

void NSMutableArray::addObject(NSObject* object) {
    checkObject(object, "addObject:");
    _objects.emplace_back(object);
}

void NSMutableArray::addObjectsFromArray(NSArray* other) {
    if (other)
        _objects.insert(_objects.end(), other->begin(), other->end());
}

void NSMutableArray::insertObject_atIndex(NSObject* object, NSUInteger index) {
    checkObject(object, "insertObject:atIndex:");
    // The limit is one past the count, so an array of 3 takes indexes 0 to 3, and 3 appends.
    checkIndex(index, count() + 1, "insertObject:atIndex:");
    _objects.emplace(_objects.begin() + index, object);
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
    checkIndex(index, count(), "removeObjectAtIndex:");
    _objects.erase(_objects.begin() + index);
}

void NSMutableArray::removeLastObject() {
    // Index 0 is out of range just when the array is empty, which is the case to refuse.
    checkIndex(0, count(), "removeLastObject");
    _objects.pop_back();
}

void NSMutableArray::removeObject(NSObject* object) {
    if (!object)
        return;
    // The array may hold the last reference to the object, and erasing that member would free it
    // while later members are still being compared with it.
    id kept(object);
    std::erase_if(_objects, [&](const id& member) { return member == kept || member->isEqual(kept); });
}

void NSMutableArray::removeObjectIdenticalTo(NSObject* object) {
    id kept(object);
    std::erase_if(_objects, [&](const id& member) { return member == kept; });
}

void NSMutableArray::replaceObjectAtIndex_withObject(NSUInteger index, NSObject* object) {
    checkObject(object, "replaceObjectAtIndex:withObject:");
    checkIndex(index, count(), "replaceObjectAtIndex:withObject:");
    _objects[index] = object;
}

void NSMutableArray::setArray(NSArray* other) {
    // Copied before the old members are dropped, so an array can be set to itself.
    std::vector<id> objects = other ? other->objects() : std::vector<id>();
    _objects = std::move(objects);
}

// The copy is an immutable NSArray with its own vector, so later edits here do not reach it.
id NSMutableArray::copy() { return make<NSArray>(_objects); }

void NSMutableArray::sortUsingComparator(const NSComparator& comparator) {
    // Sorted aside, so that a comparator that looks at the array sees it whole.
    std::vector<id> objects = _objects;
    mergeSort(objects, [&](const id& a, const id& b) { return comparator(a, b); });
    _objects = std::move(objects);
}

void NSMutableArray::sortUsingDescriptors(NSArray* sortDescriptors) {
    if (_objects.size() < 2)
        return;
    // Sorted aside, as the comparator sort is.
    std::vector<id> sorted = NSSortDescriptorsSortedObjects(_objects, sortDescriptors);
    _objects = std::move(sorted);
}
