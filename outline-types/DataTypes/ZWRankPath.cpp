/*
 * Builds outline positions as linked chains that are read from the end. Extending a path allocates
 * one node that holds its parent, so many paths can share a beginning. Operations that need the
 * ranks from the first level on lay the chain out in an array, while the prefix test follows the
 * links directly. Walks over the ranks are bounded by length and end at the latest at an empty
 * path.
 */
#include "outline-types/DataTypes/ZWRankPath.h"

#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(ZWRankPath, TQObject)

ZWRankPath::ZWRankPath(ZWRankPath* parent, ZWRank* rank, NSUInteger length)
    : _parent(parent), _rank(rank), _length(length) {}

ZWRankPath::~ZWRankPath() {
    // Ancestors owned by nothing else go one by one, so a long path is not torn down by
    // recursion as deep as the path.
    Ref<ZWRankPath> ancestor = std::move(_parent);
    // A count of 1 means only this local holds the node. Its parent is moved out, so the node's
    // own destructor finds no chain to follow. The loop stops at the first ancestor that something
    // else still holds.
    while (ancestor && ancestor->retainCount() == 1)
        ancestor = std::move(ancestor->_parent);
}

ZWRankPath* ZWRankPath::emptyRankPath() {
    // The leaked reference keeps this node alive for the whole run, so the count seen by a
    // descendant's destructor never drops to 1.
    static ZWRankPath* const shared = make<ZWRankPath>(nullptr, nullptr, 0).leakRef();
    return shared;
}

Ref<ZWRankPath> ZWRankPath::rankPathWithRank(ZWRank* rank) { return emptyRankPath()->rankPathByAddingRank(rank); }

Ref<ZWRankPath> ZWRankPath::rankPathByAddingRank(ZWRank* rank) { return make<ZWRankPath>(this, rank, _length + 1); }

ZWRank* ZWRankPath::rankAtPosition(NSUInteger position) const {
    if (position >= _length)
        return nullptr;
    const ZWRankPath* path = this;
    // For a path of 3 ranks and position 0 this steps twice, to the node of length 1.
    while (path->_length > position + 1)
        path = path->_parent;
    return path->_rank;
}

void ZWRankPath::getRanks(ZWRank** buffer) const {
    // Each node finds its slot from its length, so two ranks are written as buffer[1], then
    // buffer[0]. The buffer needs length() slots and gets plain pointers, which this path keeps
    // alive.
    for (const ZWRankPath* path = this; path->_length > 0; path = path->_parent)
        buffer[path->_length - 1] = path->_rank;
}

Ref<NSArray> ZWRankPath::copyRanks() const {
    std::vector<ZWRank*> ranks(_length);
    getRanks(ranks.data());
    return make<NSArray>(std::vector<id>(ranks.begin(), ranks.end()));
}

NSComparisonResult ZWRankPath::compare(NSObject* other) {
    if (other == this)
        return NSOrderedSame;
    auto* path = cast<ZWRankPath>(other);
    if (!path)
        return NSOrderedAscending;
    // The chains run from the last rank to the first, but the first differing level decides, so
    // both are laid out in order.
    std::vector<ZWRank*> mine(_length), theirs(path->_length);
    getRanks(mine.data());
    path->getRanks(theirs.data());
    for (size_t level = 0; level < std::min(mine.size(), theirs.size()); ++level) {
        if (NSComparisonResult result = mine[level]->compareToRank(theirs[level]); result != NSOrderedSame)
            return result;
    }
    if (_length == path->_length)
        return NSOrderedSame;
    return _length < path->_length ? NSOrderedAscending : NSOrderedDescending;
}

bool ZWRankPath::hasPrefix(ZWRankPath* other) const {
    if (!other || other->_length > _length)
        return false;
    const ZWRankPath* mine = this;
    // This brings both paths to the same length so that they can be walked in step: [1, 2, 3]
    // against [1, 2] drops the 3.
    while (mine->_length > other->_length)
        mine = mine->_parent;
    const ZWRankPath* theirs = other;
    // Both chains meet at a shared ancestor, at the latest at an empty path.
    while (mine != theirs && mine->_length > 0) {
        // Identical pointers, two nulls included, pass without comparing bytes; a null rank on
        // this side alone is a mismatch.
        if (mine->_rank != theirs->_rank && !(mine->_rank && mine->_rank->isEqual(theirs->_rank)))
            return false;
        mine = mine->_parent;
        theirs = theirs->_parent;
    }
    return true;
}

Ref<NSString> ZWRankPath::description() {
    Ref<NSArray> ranks = copyRanks();
    Ref<NSMutableString> text = NSMutableString::string();
    for (const id& rank : *ranks) {
        // Each rank's text starts with "<", so an empty text here can only mean the first rank.
        if (text->length() > 0)
            text->appendString(NS(": "));
        text->appendString(rank->description());
    }
    return text;
}

Ref<NSString> ZWRankPath::descriptionWithLocale_indent(NSObject*, NSUInteger) { return description(); }
