#pragma once
// An immutable path of unsigned indexes (1.2.3), built by appending one index at a time: each
// path holds the path it was made from as its parent, so paths share their prefixes and
// appending takes constant time. Reading an index walks up from the end.
#include "foundation/Base/TQObject.h"

class TQIndexPath : public TQObject {
    VORN_DECLARE_CLASS(TQIndexPath)
public:
    TQIndexPath() = default;

    // The one empty path of the process, which every path descends from.
    static TQIndexPath* emptyIndexPath();
    static Ref<TQIndexPath> indexPathWithIndex(NSUInteger index);

    // A new path of the receiver's class.
    Ref<TQIndexPath> indexPathByAddingIndex(NSUInteger index);
    // The parent itself; null for the empty path.
    TQIndexPath* indexPathByRemovingLastIndex() const { return _parent; }
    // 0 at or beyond the length.
    NSUInteger indexAtPosition(NSUInteger position) const;
    NSUInteger length() const { return _length; }
    // Fills buffer[0] to buffer[length - 1].
    void getIndexes(NSUInteger* buffer) const;

    // Index by index; a path sorts before the longer paths that extend it. Null or an object
    // of another class sorts after.
    NSComparisonResult compare(NSObject* other);
    // The same, except that a path sorts after the longer paths that extend it.
    NSComparisonResult parentsLastCompare(NSObject* other);
    NSComparisonResult _compare_orderParentsFirst(NSObject* other, bool parentsFirst);

    // "1.2.3"; "" for the empty path.
    Ref<NSString> description() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
    id copy() override { return this; }

    void _initWithParent_index_length(TQIndexPath* parent, NSUInteger index, NSUInteger length);

private:
    Ref<TQIndexPath> _parent;
    NSUInteger _index = 0;
    NSUInteger _length = 0;
};
