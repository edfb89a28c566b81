/*
 * Builds index paths as chains of nodes, each holding its last index, its length and a reference
 * to its parent. Reads walk from the end towards the empty path, whose length of 0 stops them.
 * Comparison and description first copy the chain into an array in forward order.
 */
#include "foundation/DataStructures/TQIndexPath.h"

#include <algorithm>
#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(TQIndexPath, TQObject)

TQIndexPath* TQIndexPath::emptyIndexPath() {
    // The reference is given up on purpose, so the shared root stays alive for the whole process.
    static TQIndexPath* const empty = make<TQIndexPath>().leakRef();
    return empty;
}

Ref<TQIndexPath> TQIndexPath::indexPathWithIndex(NSUInteger index) {
    return emptyIndexPath()->indexPathByAddingIndex(index);
}

// Meant for a new path only: changing a path in use would alter the longer paths built on it.
void TQIndexPath::_initWithParent_index_length(TQIndexPath* parent, NSUInteger index, NSUInteger length) {
    _parent = parent;
    _index = index;
    _length = length;
}

Ref<TQIndexPath> TQIndexPath::indexPathByAddingIndex(NSUInteger index) {
    // Creating through the receiver's class lets a subclass path grow into paths of that subclass;
    // a plain path is the fallback.
    Ref<TQIndexPath> path = cast<TQIndexPath>(objectClass()->createInstance());
    if (!path)
        path = make<TQIndexPath>();
    path->_initWithParent_index_length(this, index, _length + 1);
    return path;
}

NSUInteger TQIndexPath::indexAtPosition(NSUInteger position) const {
    // A node of length n holds position n - 1. For position 1 of 1.2.3 the walk passes length 3
    // and returns 2 at length 2.
    for (const TQIndexPath* path = this; path && path->_length > 0; path = path->_parent)
        if (position + 1 == path->_length)
            return path->_index;
    return 0;
}

void TQIndexPath::getIndexes(NSUInteger* buffer) const {
    // Fills from the back, so the buffer needs room for the whole length.
    for (const TQIndexPath* path = this; path && path->_length > 0; path = path->_parent)
        buffer[path->_length - 1] = path->_index;
}

NSComparisonResult TQIndexPath::compare(NSObject* other) { return _compare_orderParentsFirst(other, true); }

NSComparisonResult TQIndexPath::parentsLastCompare(NSObject* other) { return _compare_orderParentsFirst(other, false); }

NSComparisonResult TQIndexPath::_compare_orderParentsFirst(NSObject* other, bool parentsFirst) {
    if (other == this)
        return NSOrderedSame;
    auto* path = cast<TQIndexPath>(other);
    if (!path)
        return NSOrderedAscending;
    std::vector<NSUInteger> mine(_length), theirs(path->_length);
    getIndexes(mine.data());
    path->getIndexes(theirs.data());
    // Bounding both ranges stops the scan at the end of the shorter path.
    auto [own, their] = std::mismatch(mine.begin(), mine.end(), theirs.begin(), theirs.end());
    if (own != mine.end() && their != theirs.end())
        return *own < *their ? NSOrderedAscending : NSOrderedDescending;
    if (_length == path->_length)
        return NSOrderedSame;
    // Reached only when one path is a prefix of the other. For 1.2 against 1.2.3 shorter is true,
    // giving ascending with parents first and descending with parents last.
    bool shorter = _length < path->_length;
    return shorter == parentsFirst ? NSOrderedAscending : NSOrderedDescending;
}

Ref<NSString> TQIndexPath::description() {
    std::vector<NSUInteger> indexes(_length);
    getIndexes(indexes.data());
    Ref<NSMutableString> text = NSMutableString::string();
    for (size_t position = 0; position < indexes.size(); ++position)
        text->appendFormat(position == 0 ? NS("%lu") : NS(".%lu"), indexes[position]);
    return text;
}

Ref<NSString> TQIndexPath::descriptionWithLocale_indent(NSObject*, NSUInteger) { return description(); }
