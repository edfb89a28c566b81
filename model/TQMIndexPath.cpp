/*
 * Builds paths as chains of nodes, each holding one index, its length and a reference to the node
 * it was extended from, with one empty path at the root. Nodes do not change until destruction, so
 * many paths can share a prefix. Reading runs from the last index back to the first, and a node's
 * length tells the position of its index. Equality and both orderings rest on one walk that
 * compares two chains at equal lengths.
 */
#include "model/TQMIndexPath.h"

#include "platform/Foundation/Class.h"
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(TQMIndexPath, TQObject)

namespace {

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool compareRegistered =
    registerMethod<&TQMIndexPath::compare>(TQMIndexPath::classObject(), "compare:");
VORN_LOAD_TIME_REGISTRATION_END

std::vector<uint32_t> indexesOf(const TQMIndexPath* path) {
    std::vector<uint32_t> indexes(path->length());
    path->getIndexes(indexes.data());
    return indexes;
}

}  // namespace

TQMIndexPath::TQMIndexPath(TQMIndexPath* parent, uint32_t index)
    : _parent(parent), _index(index), _length(parent->_length + 1) {}

TQMIndexPath::~TQMIndexPath() {
    // A count of 1 means that this reference alone keeps the parent. Its own parent is moved out
    // before it dies, so its destructor finds nothing to follow and does not recurse. The loop
    // stops at the first node held elsewhere, such as a shared prefix.
    Ref<TQMIndexPath> parent = std::move(_parent);
    while (parent && parent->retainCount() == 1) {
        Ref<TQMIndexPath> grandparent = std::move(parent->_parent);
        parent = std::move(grandparent);
    }
}

TQMIndexPath* TQMIndexPath::emptyIndexPath() {
    // The leaked reference keeps the root alive for the whole process, so the destructor's loop
    // also stops there.
    static TQMIndexPath* const empty = Ref<TQMIndexPath>::adopt(new TQMIndexPath).leakRef();
    return empty;
}

Ref<TQMIndexPath> TQMIndexPath::indexPathWithIndex(uint32_t index) {
    return emptyIndexPath()->indexPathByAddingIndex(index);
}

Ref<TQMIndexPath> TQMIndexPath::indexPathByAddingIndex(uint32_t index) {
    return Ref<TQMIndexPath>::adopt(new TQMIndexPath(this, index));
}

uint32_t TQMIndexPath::indexAtPosition(uint32_t position) const {
    if (position >= _length)
        NSException::raise(NSRangeException, NSString::stringWithFormat(NS("-[TQMIndexPath indexAtPosition:]: "
                                                                             "position %u beyond length %u"),
                                                                          position, _length));
    // The check above also keeps out the empty path, whose length minus 1 would wrap around. In
    // 3.0.7, position 0 walks from length 3 to length 1 and returns 3.
    const TQMIndexPath* path = this;
    while (path->_length - 1 > position)
        path = path->_parent;
    return path->_index;
}

void TQMIndexPath::getIndexes(uint32_t* indexes) const {
    for (const TQMIndexPath* path = this; path->_length > 0; path = path->_parent)
        indexes[path->_length - 1] = path->_index;
}

bool TQMIndexPath::isEqual(NSObject* other) {
    auto* path = cast<TQMIndexPath>(other);
    return path && path->_length == _length && compare(path) == NSOrderedSame;
}

NSUInteger TQMIndexPath::hash() {
    // Mixes the last index first: 1.2 starts at 2, becomes 2 * 31 + 2 = 64, then 64 * 31 + 1 =
    // 1985. Equal paths go through the same steps and so hash alike.
    NSUInteger hash = _length;
    for (const TQMIndexPath* path = this; path && path->_length > 0; path = path->_parent)
        hash = hash * 31 + path->_index;
    return hash;
}

NSComparisonResult TQMIndexPath::compareOrderingParentsFirst(NSObject* other, bool parentsFirst) const {
    if (other == this)
        return NSOrderedSame;
    auto* path = cast<TQMIndexPath>(other);
    if (!path)
        return NSOrderedAscending;
    // Up from the ends at equal lengths, without copying the indexes out: the topmost difference
    // decides. Paths made from one another share their prefixes, so the walk ends where the two
    // meet rather than at the root, which keeps comparing deep paths cheap.
    const TQMIndexPath* mine = this;
    const TQMIndexPath* theirs = path;
    while (mine->_length > theirs->_length)
        mine = mine->_parent;
    while (theirs->_length > mine->_length)
        theirs = theirs->_parent;
    // Later rounds are nearer the root and overwrite earlier ones. For 2.1 against 1.9 the last
    // indexes give ascending, then 2 against 1 turns it into descending.
    NSComparisonResult topmost = NSOrderedSame;
    for (; mine != theirs && mine->_length > 0; mine = mine->_parent, theirs = theirs->_parent)
        if (mine->_index != theirs->_index)
            topmost = mine->_index < theirs->_index ? NSOrderedAscending : NSOrderedDescending;
    if (topmost != NSOrderedSame || _length == path->_length)
        return topmost;
    // Here one path begins the other. For 1 against 1.2, shorter is true, which gives ascending
    // with parents first and descending with parents last.
    bool shorter = _length < path->_length;
    return shorter == parentsFirst ? NSOrderedAscending : NSOrderedDescending;
}

NSComparisonResult TQMIndexPath::compare(NSObject* other) const { return compareOrderingParentsFirst(other, true); }

NSComparisonResult TQMIndexPath::parentsLastCompare(NSObject* other) const {
    return compareOrderingParentsFirst(other, false);
}

Ref<NSString> TQMIndexPath::description() {
    Ref<NSMutableString> text = NSMutableString::string();
    // The text is empty only before the first index, so that one gets no dot.
    for (uint32_t index : indexesOf(this))
        text->appendString(NSString::stringWithFormat(text->length() ? NS(".%u") : NS("%u"), index));
    return text;
}

Ref<NSString> TQMIndexPath::descriptionWithLocale_indent(NSObject*, NSUInteger) { return description(); }
