#pragma once
// A set that counts how often each distinct member was added: adding an equal member again
// raises its count, removing takes one occurrence away, and the member leaves the set with its
// last occurrence. Iteration, count and membership see each distinct member once.
//
// The counts live beside the members; change a counted set through this class's own
// operations, not through those of NSMutableSet, which do not count.
#include "platform/Foundation/NSSet.h"

class NSCountedSet : public NSMutableSet {
    VORN_DECLARE_CLASS(NSCountedSet)
public:
    NSCountedSet() = default;
    explicit NSCountedSet(OrderedObjectTable table) : NSMutableSet(std::move(table)) {}

    static Ref<NSCountedSet> set() { return make<NSCountedSet>(); }

    // Raises NSInvalidArgumentException for null.
    void addObject(NSObject* object);
    // Nothing for a member it does not hold.
    void removeObject(NSObject* object);
    // 0 for a member it does not hold.
    NSUInteger countForObject(NSObject* object) const;

    // A counted set with the same members and counts.
    id copy() override;
    id mutableCopy() override { return copy(); }
};
