#pragma once
#include <utility>

#include "platform/Foundation/NSArray.h"

class NSMutableArray : public NSArray {
    VORN_DECLARE_CLASS(NSMutableArray)
public:
    NSMutableArray() = default;
    explicit NSMutableArray(std::vector<id> objects) : NSArray(std::move(objects)) {}

    [[nodiscard]] static Ref<NSMutableArray> array();
    [[nodiscard]] static Ref<NSMutableArray> arrayWithArray(NSArray* array);

    void addObject(NSObject* object);
    void addObjectsFromArray(NSArray* other);
    void insertObject_atIndex(NSObject* object, NSUInteger index);
    void removeObjectAtIndex(NSUInteger index);
    void removeLastObject();
    // Removes every equal member.
    void removeObject(NSObject* object);
    // Removes every member that is the same object.
    void removeObjectIdenticalTo(NSObject* object);
    void removeAllObjects() { _objects.clear(); }
    // Empties the array, handing its members over without retaining them again.
    [[nodiscard]] std::vector<id> takeObjects() { return std::exchange(_objects, {}); }
    void replaceObjectAtIndex_withObject(NSUInteger index, NSObject* object);
    void setArray(NSArray* other);
    // Stable, and safe with a comparator that contradicts itself.
    void sortUsingComparator(const NSComparator& comparator);
    void sortUsingDescriptors(NSArray* sortDescriptors);

    id copy() override;
};
