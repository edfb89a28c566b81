/*
 * Declares an immutable set and a mutable subclass that share one representation. The changing
 * operations sit in the base as protected members, where the range constructor also uses them, and
 * only the subclass offers them publicly.
 */
#pragma once
// A sorted set of indexes, kept as disjoint ranges in ascending order.
#include <vector>

#include "platform/Foundation/NSObject.h"

class NSIndexSet : public NSObject {
    VORN_DECLARE_CLASS(NSIndexSet)
public:
    NSIndexSet() = default;
    explicit NSIndexSet(NSRange range);
    // Takes a snapshot of the other set's ranges; null gives an empty set.
    explicit NSIndexSet(NSIndexSet* other) : _ranges(other ? other->_ranges : std::vector<NSRange>()) {}

    [[nodiscard]] static Ref<NSIndexSet> indexSet();
    [[nodiscard]] static Ref<NSIndexSet> indexSetWithIndex(NSUInteger index);
    [[nodiscard]] static Ref<NSIndexSet> indexSetWithIndexesInRange(NSRange range);

    NSUInteger count() const;
    bool containsIndex(NSUInteger index) const;
    // NSNotFound when empty.
    NSUInteger firstIndex() const;
    // The last member itself, not the position after it; NSNotFound when empty.
    NSUInteger lastIndex() const;
    // The smallest member above the index, or NSNotFound.
    NSUInteger indexGreaterThanIndex(NSUInteger index) const;
    // The maximal runs of members, ascending.
    const std::vector<NSRange>& ranges() const { return _ranges; }
    // Comparing ranges is enough because touching runs are merged, so the same members give the
    // same vector.
    bool isEqualToIndexSet(NSIndexSet* other) const { return other && other->_ranges == _ranges; }

    // "(1-3, 5)"; "()" when empty.
    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override;
    id mutableCopy() override;

protected:
    void addRange(NSRange range);
    void removeRange(NSRange range);

    // Ascending, never empty, and with a gap between neighbours; code that writes here directly
    // must keep this.
    std::vector<NSRange> _ranges;
};

// Passes as an NSIndexSet, so a holder that needs a fixed value should take a copy.
class NSMutableIndexSet : public NSIndexSet {
    VORN_DECLARE_CLASS(NSMutableIndexSet)
public:
    NSMutableIndexSet() = default;
    explicit NSMutableIndexSet(NSRange range) : NSIndexSet(range) {}
    explicit NSMutableIndexSet(NSIndexSet* other) : NSIndexSet(other) {}

    [[nodiscard]] static Ref<NSMutableIndexSet> indexSet();

    void addIndex(NSUInteger index) { addRange(NSMakeRange(index, 1)); }
    void addIndexesInRange(NSRange range) { addRange(range); }
    void addIndexes(NSIndexSet* other);
    void removeIndex(NSUInteger index) { removeRange(NSMakeRange(index, 1)); }
    void removeIndexesInRange(NSRange range) { removeRange(range); }
    void removeAllIndexes() { _ranges.clear(); }

    id copy() override;
};
