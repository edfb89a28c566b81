#pragma once
// An immutable path of unsigned indexes. A path keeps its parent (the path without its last
// index), so paths made from one another share their prefixes; one empty path serves the whole
// process. Named objects keep their rank paths as index paths, and completion matches record
// word and character positions with them.
#include <cstdint>

#include "foundation/Base/TQObject.h"

class TQMIndexPath : public TQObject {
    VORN_DECLARE_CLASS(TQMIndexPath)
public:
    static TQMIndexPath* emptyIndexPath();
    static Ref<TQMIndexPath> indexPathWithIndex(uint32_t index);

    Ref<TQMIndexPath> indexPathByAddingIndex(uint32_t index);
    // The parent; the empty path answers null.
    TQMIndexPath* indexPathByRemovingLastIndex() const { return _parent; }

    uint32_t length() const { return _length; }
    // The position counts from 0 and must lie below the length.
    uint32_t indexAtPosition(uint32_t position) const;
    // Fills length entries, first to last.
    void getIndexes(uint32_t* indexes) const;

    // Index by index as unsigned numbers; a path before the longer paths it begins. Anything but
    // an index path comes after the receiver. Sent by name as "compare:".
    NSComparisonResult compare(NSObject* other) const;
    // The same, except that a path comes after the longer paths it begins. Sent by name as
    // "parentsLastCompare:".
    NSComparisonResult parentsLastCompare(NSObject* other) const;

    // Paths of the same indexes are equal, so a rank path is stored only when it changes.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;

    // The indexes joined by ".": "1.2.10"; the empty path gives "".
    Ref<NSString> description() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
    id copy() override { return this; }

    // A long path is a long chain of parents: they are let go one after another, not by nested
    // destructors.
    ~TQMIndexPath() override;

private:
    TQMIndexPath() = default;
    TQMIndexPath(TQMIndexPath* parent, uint32_t index);

    NSComparisonResult compareOrderingParentsFirst(NSObject* other, bool parentsFirst) const;

    Ref<TQMIndexPath> _parent;
    uint32_t _index = 0;
    uint32_t _length = 0;
};
