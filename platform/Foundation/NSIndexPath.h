#pragma once
// A path of indexes, one per level of a tree: the first index at the top. Immutable; paths
// compare index by index, a path that is a prefix of another coming first.
#include <vector>

#include "platform/Foundation/NSObject.h"

class NSIndexPath : public NSObject {
    VORN_DECLARE_CLASS(NSIndexPath)
public:
    explicit NSIndexPath(std::vector<NSUInteger> indexes = {}) : _indexes(std::move(indexes)) {}

    static Ref<NSIndexPath> indexPathWithIndexes_length(const NSUInteger* indexes, NSUInteger length);

    NSUInteger length() const { return NSUIntegerFromSize(_indexes.size()); }
    // NSNotFound past the end.
    NSUInteger indexAtPosition(NSUInteger position) const;
    const std::vector<NSUInteger>& indexes() const { return _indexes; }
    Ref<NSIndexPath> indexPathByAddingIndex(NSUInteger index) const;

    NSComparisonResult compare(NSIndexPath* other) const;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }
    // "<NSIndexPath: 0x...> {length = 2, path = 0 - 3}"
    Ref<NSString> description() override;

private:
    std::vector<NSUInteger> _indexes;
};
