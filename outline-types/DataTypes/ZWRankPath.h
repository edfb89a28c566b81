#pragma once
// A sequence of ranks, one per level of an outline. Paths grow at the end and share their
// prefix: a path of n ranks is its parent of n - 1 ranks plus one rank, and every path descends
// from one shared empty path. Immutable.
#include "foundation/Base/TQObject.h"
#include "outline-types/DataTypes/ZWRank.h"

class NSArray;

class ZWRankPath : public TQObject {
    VORN_DECLARE_CLASS(ZWRankPath)
public:
    ZWRankPath(ZWRankPath* parent, ZWRank* rank, NSUInteger length);
    ~ZWRankPath() override;

    static ZWRankPath* emptyRankPath();
    static Ref<ZWRankPath> rankPathWithRank(ZWRank* rank);

    Ref<ZWRankPath> rankPathByAddingRank(ZWRank* rank);
    // The parent; null for the empty path.
    ZWRankPath* rankPathByRemovingLastRank() const { return _parent; }
    // The rank at that level (0 is the first); null past the end.
    ZWRank* rankAtPosition(NSUInteger position) const;
    NSUInteger length() const { return _length; }
    // Fills buffer[0] to buffer[length - 1] with the ranks in order.
    void getRanks(ZWRank** buffer) const;
    Ref<NSArray> copyRanks() const;

    // Rank by rank over the shorter length, then the shorter path first; -1 for anything that
    // is not a path.
    NSComparisonResult compare(NSObject* other);
    // Whether the other path's ranks (equal bytes) begin this path.
    bool hasPrefix(ZWRankPath* other) const;

    // The ranks' descriptions joined by ": "; empty for the empty path.
    Ref<NSString> description() override;
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
    id copy() override { return this; }

private:
    Ref<ZWRankPath> _parent;
    Ref<ZWRank> _rank;
    NSUInteger _length;
};
