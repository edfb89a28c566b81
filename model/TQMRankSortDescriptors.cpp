/*
 * Builds each of the two sibling sort orders on first use and keeps it in a function-local static,
 * so later calls return the same array.
 */
#include "model/TQMRankSortDescriptors.h"

#include "model/TQMModelKeys.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

NSArray* byKeyThenDateAdded(NSString* key) {
    // leakRef gives up ownership without releasing, so the raw pointer kept in the statics stays
    // valid.
    return NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(key, true),
                                      NSSortDescriptor::sortDescriptorWithKey_ascending(TQMDateAddedKey, true)})
        .leakRef();
}

}  // namespace

NSArray* TQMRankSortDescriptors() {
    static NSArray* const descriptors = byKeyThenDateAdded(TQMRankKey);
    return descriptors;
}

NSArray* TQMRankPathSortDescriptors() {
    static NSArray* const descriptors = byKeyThenDateAdded(TQMRankPathKey);
    return descriptors;
}
