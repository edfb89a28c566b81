/*
 * Implements index paths as value objects over a vector of indexes. Growing a path copies the
 * vector into a new object, so a path already shared or used as a key does not change. Comparison,
 * equality and hash all work on the same vector and therefore agree with each other.
 */
#include "platform/Foundation/NSIndexPath.h"

#include <algorithm>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(NSIndexPath, NSObject)

namespace {

// Registers compare under its selector name at load time, so that it can also be sent by name.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool registered = registerMethod<&NSIndexPath::compare>(NSIndexPath::classObject(), "compare:");
VORN_LOAD_TIME_REGISTRATION_END

}  // namespace

Ref<NSIndexPath> NSIndexPath::indexPathWithIndexes_length(const NSUInteger* indexes, NSUInteger length) {
    return make<NSIndexPath>(std::vector<NSUInteger>(indexes, indexes + length));
}

NSUInteger NSIndexPath::indexAtPosition(NSUInteger position) const {
    return position < _indexes.size() ? _indexes[position] : static_cast<NSUInteger>(NSNotFound);
}

Ref<NSIndexPath> NSIndexPath::indexPathByAddingIndex(NSUInteger index) const {
    std::vector<NSUInteger> indexes = _indexes;
    indexes.push_back(index);
    return make<NSIndexPath>(std::move(indexes));
}

// A null path compares as an empty one, so it sorts before a path that has indexes.
NSComparisonResult NSIndexPath::compare(NSIndexPath* other) const {
    const std::vector<NSUInteger> none;
    const std::vector<NSUInteger>& theirs = other ? other->_indexes : none;
    auto order = std::lexicographical_compare_three_way(_indexes.begin(), _indexes.end(), theirs.begin(), theirs.end());
    if (order < 0)
        return NSOrderedAscending;
    return order > 0 ? NSOrderedDescending : NSOrderedSame;
}

bool NSIndexPath::isEqual(NSObject* other) {
    auto* path = cast<NSIndexPath>(other);
    return path && path->_indexes == _indexes;
}

// Starting from the length keeps paths of zeros apart: {0} gives 31 and {0, 0} gives 1922. For {0,
// 3} the steps are 2, 62, 1925.
NSUInteger NSIndexPath::hash() {
    NSUInteger hash = length();
    for (NSUInteger index : _indexes)
        hash = hash * 31 + index;
    return hash;
}

Ref<NSString> NSIndexPath::description() {
    Ref<NSMutableString> text = NSMutableString::string();
    text->appendFormat(NS("<%s: %p> {length = %u, path = "), objectClass()->name().c_str(), static_cast<void*>(this),
                       length());
    for (size_t position = 0; position < _indexes.size(); ++position)
        text->appendFormat(position ? NS(" - %u") : NS("%u"), _indexes[position]);
    text->appendString(NS("}"));
    return text;
}
